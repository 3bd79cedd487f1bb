// Reports, data export and the converter end to end against the stand-in
// service, signed in as Anna (admin of "Household").

#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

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

using namespace std::chrono_literals;

template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds limit = 15s)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("timed out");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

QCoro::Task<bool> restored(Session& session)
{
    co_await session.restore();
    co_return true;
}

/// The scripted answer of the save dialog: always this path.
class FixedSaveLocation : public SaveLocation {
public:
    explicit FixedSaveLocation(QString path)
        : m_path(std::move(path))
    { }
    void choose(QWidget*, ExportedFile::ContentType, const QString&, Answer answer) override { answer(m_path); }
    void setPath(QString path) { m_path = std::move(path); }

private:
    QString m_path;
};

/// The flags of every entry in a zip's central directory.
QList<quint16> zipEntryFlags(const QByteArray& zip)
{
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(zip.constData());
    const quint16 count = qFromLittleEndian<quint16>(bytes + end + 10);
    qsizetype at = qFromLittleEndian<quint32>(bytes + end + 16);
    QList<quint16> flags;
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        if (zip.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            break;
        flags.append(qFromLittleEndian<quint16>(bytes + at + 8));
        at += 46 + qFromLittleEndian<quint16>(bytes + at + 28) + qFromLittleEndian<quint16>(bytes + at + 30)
            + qFromLittleEndian<quint16>(bytes + at + 32);
    }
    return flags;
}

QStringList* capturedMessages = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

class ExportsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto node = e2e::StandInService::node();
        if (!node)
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (const auto failure = m_service.start(*node))
            FAIL() << failure->toStdString();
        QFile seedFile(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
        ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
        const Json seed = parseJson(seedFile.readAll().toStdString());
        for (const auto& group : seed.at("groups")) {
            if (group.at("name") == "Household")
                household = QString::fromStdString(group.at("id").get<std::string>());
        }
        Config::overrideForTesting(m_service.origin(), m_service.issuer());
        Keychain::setStore(&m_keychain);
        QSettings().setValue(QStringLiteral("pennafor2.lastGroupID"), household);

        QUrl tokenEndpoint = m_service.issuer();
        tokenEndpoint.setPath(tokenEndpoint.path() + QStringLiteral("/protocol/openid-connect/token"));
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { m_service.origin(), tokenEndpoint, Config::OIDC::clientID() });
        m_page = std::make_unique<e2e::HttpSignInPage>(
            QStringLiteral("anna@pennafor.test"), QString::fromStdString(seed.at("demoPassword").get<std::string>()));
        auth = std::make_unique<AuthService>(m_page.get());
        m_page->attach(auth.get());
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
        const TokenResponse tokens = finish(auth->signIn());
        Keychain::set(tokens.access_token, Keychain::Key::AccessToken);
        Keychain::set(tokens.refresh_token, Keychain::Key::RefreshToken);
        Keychain::set(
            QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(tokens.expires_in), 'f', 3),
            Keychain::Key::ExpiresAt);
        finish(restored(*session));
        ASSERT_EQ(session->state(), Session::State::SignedIn);
        ASSERT_EQ(session->activeGroupID(), household);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !session->accounts().isEmpty(); }, 10000));
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        SaveLocation::setShared(nullptr);
        session.reset();
        invitations.reset();
        auth.reset();
        api.reset();
        m_service.stop();
        Config::overrideForTesting(std::nullopt, std::nullopt);
        Keychain::setStore(nullptr);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString household;
    QTemporaryDir dir;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;

private:
    e2e::StandInService m_service;
    MemoryKeychainStore m_keychain;
    std::unique_ptr<e2e::HttpSignInPage> m_page;
};

TEST_F(ExportsEndToEndTest, AnnaSavesAMonthsEventsReport)
{
    const QString path = dir.filePath(QStringLiteral("events.pdf"));
    FixedSaveLocation location(path);
    SaveLocation::setShared(&location);
    ReportExportSheet sheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), session.get(), *api);
    sheet.show();
    ASSERT_EQ(sheet.model()->rangePreset(), ReportExport::RangePreset::Month);
    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path) || sheet.model()->error(); }, 15000));
    ASSERT_FALSE(sheet.model()->error()) << sheet.model()->error()->toStdString();
    const QByteArray pdf = read(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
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
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));

    {
        DataExportSheet sheet(*api);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.model()->groupsLoaded(); }, 10000));
        auto* format = sheet.findChild<QComboBox*>(QStringLiteral("format"));
        format->setCurrentIndex(format->findData(QStringLiteral("csv")));
        Q_EMIT format->activated(format->currentIndex());
        QTest::keyClicks(sheet.passwordField(), password);
        qDebug() << "export request" << sheet.model()->request();
        QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path) || sheet.model()->error(); }, 20000));
        ASSERT_FALSE(sheet.model()->error()) << sheet.model()->error()->toStdString();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    }

    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    const QByteArray zip = read(path);
    EXPECT_TRUE(zip.startsWith("PK"));
    const QList<quint16> flags = zipEntryFlags(zip);
    ASSERT_FALSE(flags.isEmpty());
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model()->phase() != ConverterModel::Phase::Loading; }, 10000));
    ASSERT_EQ(view.model()->phase(), ConverterModel::Phase::Loaded);
    ASSERT_FALSE(view.model()->displayCodes().contains(QStringLiteral("CHF")));
    view.model()->add(QStringLiteral("CHF"));
    EXPECT_TRUE(view.model()->displayCodes().contains(QStringLiteral("CHF")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->hasPendingPreferenceSaves(); }, 10000));

    const auto stored = finish(
        api->get<UserPreferencesDTO>(QStringLiteral("/users/") + session->user()->id + QStringLiteral("/preferences")));
    EXPECT_EQ(stored.preferredCurrencies.last(), "CHF");
}

} // namespace
} // namespace pennafor
