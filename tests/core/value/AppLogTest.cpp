/*
 * Installs the app's logging and checks that a formatted line names subsystem, category, level and
 * message.
 */
#include "core/AppLog.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

Q_LOGGING_CATEGORY(lcLogLineTest, "session")

TEST(AppLog, EveryLineNamesTheSubsystemAndItsCategory)
{
    AppLog::install();
    const QMessageLogContext context("file.cpp", 1, "f", lcLogLineTest().categoryName());
    const QString line = qFormatLogMessage(QtInfoMsg, context, QStringLiteral("restored"));
    // The pattern is global to the process, so later tests would otherwise inherit it.
    qSetMessagePattern(QString());
    EXPECT_TRUE(line.contains(QStringLiteral(" com.corvandel.pennafor2.mac [session] info: restored")))
        << line.toStdString();
}

} // namespace
