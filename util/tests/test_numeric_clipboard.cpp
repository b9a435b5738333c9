#include "util/clsUtility.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

TEST(NumericClipboardTest, PasteFollowsTheClipboardText)
{
    const clsUtility util;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const struct {
        QString text;
        bool blockDecimals;
        bool withDecimals;
    } cases[] = {
        {"-5", false, false}, {"0", true, true}, {"2.5", false, true},
        {"1,000", false, false}, {" 42 ", true, true}, {"1e3", false, false},
    };
    for (const auto &c : cases) {
        clipboard->setText(c.text);
        ASSERT_EQ(clipboard->text(), c.text);
        EXPECT_EQ(util.Numeric(22), c.blockDecimals) << c.text.toStdString();
        EXPECT_EQ(util.Numeric(22, false), c.withDecimals) << c.text.toStdString();
    }

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    EXPECT_FALSE(util.Numeric(22));
    EXPECT_FALSE(util.Numeric(22, false));

    clipboard->clear();
    EXPECT_FALSE(util.Numeric(22, false));
}

} // namespace
