// Reports, data export and the converter end to end against the stand-in
// service, signed in as Anna (admin of "Household").

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Converter/ConverterModel.h"
#include "features/Converter/ConverterView.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Reports/SaveLocation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace pennafor {
namespace {

using e2e::finish;

/// The scripted answer of the save dialog: always this path.
class FixedSaveLocation : public SaveLocation {
public:
    explicit FixedSaveLocation(QString path)
        : m_path(std::move(path))
    { }
    // Answers at once, inside the call and without a dialog, so the export goes on with no user to
    // wait for.
    void choose(QWidget*, ExportedFile::ContentType, const QString&, Answer answer) override { answer(m_path); }
    void setPath(QString path) { m_path = std::move(path); }

private:
    QString m_path;
};

/// The flags of every entry in a zip's central directory.
QList<quint16> zipEntryFlags(const QByteArray& zip)
{
    // The end-of-directory record sits at the tail of a zip, so the search runs backwards; the
    // same four bytes inside packed data further up are then not picked first. The record has a
    // fixed part of 22 bytes, and without room for it there is nothing to read.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(zip.constData());
    // The record holds the number of entries at offset 10 and the start of the central directory
    // at offset 16, both little-endian. qFromLittleEndian reads from raw bytes, so the position
    // need not be aligned.
    const quint16 count = qFromLittleEndian<quint16>(bytes + end + 10);
    qsizetype at = qFromLittleEndian<quint32>(bytes + end + 16);
    QList<quint16> flags;
    // Each directory header has 46 fixed bytes, which must lie inside the data before they are
    // read. A directory that is cut short or has a wrong signature ends the loop, and the flags
    // found so far are returned.
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        if (zip.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            break;
        flags.append(qFromLittleEndian<quint16>(bytes + at + 8));
        // After the fixed part come the name, the extra field and the comment, with their lengths
        // at offsets 28, 30 and 32. With a 10-byte name and the other two empty, the next header
        // starts 46 + 10 = 56 bytes further on.
        at += 46 + qFromLittleEndian<quint16>(bytes + at + 28) + qFromLittleEndian<quint16>(bytes + at + 30)
            + qFromLittleEndian<quint16>(bytes + at + 32);
    }
    return flags;
}

// A Qt message handler is a plain function and cannot carry a list of its own, so it finds the
// list here. While this is null, messages are dropped.
QStringList* capturedMessages = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

class ExportsEndToEndTest : public e2e::SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // When the base fixture has stopped the test there is nothing more to prepare.
        if (stopped())
            return;
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        // The shared location points at a local of the test body, which is gone by now, so it is
        // cleared before the next test can ask it for a path.
        SaveLocation::setShared(nullptr);
        SignedInTest::TearDown();
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a missing export fails the content
        // checks of the tests.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Removed together with the files in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ExportsEndToEndTest, AnnaSavesAMonthsEventsReport)
{
    const QString path = dir.filePath(QStringLiteral("events.pdf"));
    FixedSaveLocation location(path);
    // Has to be in place before the export button is clicked, so that the sheet gets this path and
    // opens no dialog.
    SaveLocation::setShared(&location);
    ReportExportSheet sheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), session.get(), *api);
    sheet.show();
    ASSERT_EQ(sheet.model()->rangePreset(), ReportExport::RangePreset::Month);
    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    // Written off the GUI thread; the sheet closes once the file is whole.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet.result() == QDialog::Accepted || sheet.model()->error(); }, test::kWaitLimitMs));
    // The wait ends on success or on an error, so a failed export is reported here with its own
    // message and not as a timeout.
    ASSERT_FALSE(sheet.model()->error()) << sheet.model()->error()->toStdString();
    const QByteArray pdf = read(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The end marker is the last thing in a PDF, so finding it shows the file was not cut short.
    // Trimming allows for a line break after it.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(ExportsEndToEndTest, AnnaExportsAnEncryptedCsvArchiveWithoutLoggingThePassword)
{
    const QString password = QStringLiteral("Secret-Export-2026");
    const QString path = dir.filePath(QStringLiteral("export.zip"));
    FixedSaveLocation location(path);
    SaveLocation::setShared(&location);
    QStringList messages;
    capturedMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    // Debug output of all categories is turned on, so that the search for the password covers the
    // most talkative logging too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));

    {
        // The sheet lives in its own block, so it is destroyed while the handler is still
        // installed and messages from its closing are captured as well.
        DataExportSheet sheet(*api);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.model()->groupsLoaded(); }, test::kWaitLimitMs));
        auto* format = sheet.findChild<QComboBox*>(QStringLiteral("format"));
        format->setCurrentIndex(format->findData(QStringLiteral("csv")));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT format->activated(format->currentIndex());
        QTest::keyClicks(sheet.passwordField(), password);
        // The request is printed while the password is filled in, so its own debug text is among
        // the messages searched below.
        qDebug() << "export request" << sheet.model()->request();
        QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
        // Written off the GUI thread; the sheet closes once the file is whole.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sheet.result() == QDialog::Accepted || sheet.model()->error(); }, test::kWaitLimitMs));
        ASSERT_FALSE(sheet.model()->error()) << sheet.model()->error()->toStdString();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    }

    QLoggingCategory::setFilterRules(QString());
    // The earlier handler goes back before the pointer is cleared, and from here on the local list
    // is only read.
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    const QByteArray zip = read(path);
    EXPECT_TRUE(zip.startsWith("PK"));
    const QList<quint16> flags = zipEntryFlags(zip);
    // With no entries the loop below would pass without checking anything.
    ASSERT_FALSE(flags.isEmpty());
    // Bit 0 of the flags marks an encrypted entry: 0x0001 and 0x0801 pass, 0x0800 does not.
    for (quint16 flag : flags)
        EXPECT_TRUE(flag & 1) << "an entry is not encrypted";
    EXPECT_FALSE(messages.isEmpty()) << "the handler saw no messages at all";
    for (const QString& message : messages)
        EXPECT_FALSE(message.contains(password)) << message.toStdString();
}

TEST_F(ExportsEndToEndTest, AnnaAddsChfInTheConverter)
{
    Navigator navigator;
    ConverterView view(session.get(), &navigator, *api);
    view.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.model()->phase() != ConverterModel::Phase::Loading; }, test::kWaitLimitMs));
    ASSERT_EQ(view.model()->phase(), ConverterModel::Phase::Loaded);
    // The currency must be missing at first, or the check after adding it would prove nothing.
    ASSERT_FALSE(view.model()->displayCodes().contains(QStringLiteral("CHF")));
    view.model()->add(QStringLiteral("CHF"));
    EXPECT_TRUE(view.model()->displayCodes().contains(QStringLiteral("CHF")));
    // The code shows in the model at once, but saving it takes a request. Waiting for the pending
    // saves keeps the read below from overtaking the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->hasPendingPreferenceSaves(); }, test::kWaitLimitMs));

    const auto stored = finish(
        api->get<UserPreferencesDTO>(QStringLiteral("/users/") + session->user()->id + QStringLiteral("/preferences")));
    // The new code is expected at the end of the stored list, so adding keeps the order of the
    // others ahead of it.
    EXPECT_EQ(stored.preferredCurrencies.last(), "CHF");
}

} // namespace
} // namespace pennafor
