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

TEST(NumericClipboardTest, InputKeyFilterUnderEachFlag)
{
    const clsUtility util;
    QGuiApplication::clipboard()->clear();
    // {code, free, decimals blocked, semicolons blocked}
    const struct {
        int code;
        bool free;
        bool noDecimals;
        bool noSemicolons;
    } cases[] = {
        {48, true, true, true}, {53, true, true, true}, {57, true, true, true}, {3, true, true, true},
        {8, true, true, true},  {9, true, true, true},  {46, true, false, true}, {59, true, true, false},
        {24, false, false, false}, {47, false, false, false}, {58, false, false, false}, {65, false, false, false},
        {45, false, false, false}, {0, false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(util.IsNumericInputKey(c.code, false, false), c.free) << c.code;
        EXPECT_EQ(util.IsNumericInputKey(c.code, true, false), c.noDecimals) << c.code;
        EXPECT_EQ(util.IsNumericInputKey(c.code, false, true), c.noSemicolons) << c.code;
    }
}

TEST(NumericClipboardTest, InputKeyPasteFollowsTheClipboardText)
{
    const clsUtility util;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const struct {
        QString text;
        bool blockDecimals;
        bool withDecimals;
    } cases[] = {{"12", true, true}, {"1.5", false, true}, {"-1", false, false}, {"1;2", false, false}};
    for (const auto &c : cases) {
        clipboard->setText(c.text);
        ASSERT_EQ(clipboard->text(), c.text);
        EXPECT_EQ(util.IsNumericInputKey(22, true, true), c.blockDecimals) << c.text.toStdString();
        EXPECT_EQ(util.IsNumericInputKey(22, false, false), c.withDecimals) << c.text.toStdString();
    }
    clipboard->clear();
    EXPECT_FALSE(util.IsNumericInputKey(22, false, false));
}

} // namespace
