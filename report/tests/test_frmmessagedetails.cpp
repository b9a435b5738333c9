#include "report/frmMessageDetails.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

TEST(MessageDetailsTest, TheCharacterCountAndTheDateCaptionFollowTheRow)
{
    const QString long160(160, u'x');
    const auto cells = [&](const QString &key) {
        if (key == u"MESSAGE_TEXT")
            return long160;
        return key == u"SENDDATETIME" ? QStringLiteral("05/03/2024 10:00:00") : key;
    };
    const MessageDetails sent = MessageDetails::fromRow(cells, false);
    EXPECT_EQ(sent.charCount, QStringLiteral("(160 chars.)"));
    EXPECT_EQ(sent.dateTimeCaption, QStringLiteral("Sent On"));
    EXPECT_EQ(sent.dateTime, QStringLiteral("05/03/2024 10:00:00"));
    EXPECT_EQ(sent.from, QStringLiteral("MESSAGE_FROM"));
    EXPECT_EQ(sent.account, QStringLiteral("ACCOUNTNAME"));
    const MessageDetails received = MessageDetails::fromRow(cells, true);
    EXPECT_EQ(received.dateTimeCaption, QStringLiteral("Received On"));
    EXPECT_EQ(received.dateTime, QStringLiteral("RECEIVEDDATETIME"));
    EXPECT_EQ(MessageDetails::charCountCaption(QString()), QStringLiteral("(0 chars.)"));
}

TEST(MessageDetailsTest, TabbingIntoATextSelectsAllOfItAndTypingChangesNothing)
{
    MessageDetails d;
    d.from = QStringLiteral("447700900123");
    d.messageText = QStringLiteral("PAY your bill");
    d.charCount = MessageDetails::charCountCaption(d.messageText);
    frmMessageDetails w(d);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.size(), QSize(510, 246));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&Close"));

    w.txtFrom->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.txtFrom->selectedText(), QStringLiteral("447700900123"));

    w.txtMessageText->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.txtMessageText->textCursor().selectedText(), QStringLiteral("PAY your bill"));
    QTest::keyClicks(w.txtMessageText, QStringLiteral("zz"));
    EXPECT_EQ(w.txtMessageText->toPlainText(), QStringLiteral("PAY your bill"));

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}
