// The update check against a real HTTPS host on loopback: a newer version is offered and a refusal
// leads back, the same version and every broken answer ask nothing, a silent host is given up within
// the time-out, a reply is complete at its length, and with no host set not one connection leaves the
// program.
#include "gui/gui_world.h"
#include "gui/shell/app_state.h"
#include "gui/update/https_get.h"
#include "gui/update/update_commands.h"
#include "gui/update/update_info.h"
#include "platform/profile.h"
#include "support/mail_servers.h"
#include "texts/tavo_texts.h"
#include "update_host.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>

namespace calvetta::testing {
namespace {

using gui::PromptOutcome;

const QByteArray kNewer = "<V>13</V>\n<M>5</M>\n<B>1</B>\n<R>0</R>\n<Y>0</Y>\n";
const QByteArray kSame = "<V>13</V>\n<M>5</M>\n<B>0</B>\n<R>0</R>\n<Y>0</Y>\n";

gui::UpdateNumbers Numbers(const gui::UpdateInfo& info)
{
    return {info.V, info.M, info.B, info.R, info.Y};
}

// The update commands of an installation, with what Yes would do recorded instead of done.
struct UpdateWorld
{
    explicit UpdateWorld(const QString& host = {})
    {
        world.state->settings.updateHost = host;
        commands.hooks = {[this](const QString& address) { opened << address; },
                          [this](QWidget* owner) { stopOwners.push_back(owner); },
                          [this](int code) { exitCodes.push_back(code); }};
    }
    gui::UpdateInfo& info() { return *world.state->update; }
    bool Fetch() { return info().Fetch(world.state->settings.updateHost, gui::kProductTag); }
    // The captions of the boxes shown so far.
    QStringList Captions() const
    {
        QStringList captions;
        for (const auto& shown : world.dialogs.shown)
            captions << shown.caption;
        return captions;
    }
    QString Text(gui::Text text) const { return world.state->Text(text); }

    GuiWorld world;
    gui::UpdateCommands commands{*world.state};
    QStringList opened;
    std::vector<QWidget*> stopOwners;
    std::vector<int> exitCodes;
};

TEST(UpdateCheck, NewerVersionIsOfferedAndYesEndsTheProgramForTheInstall)
{
    UpdateHost host;
    host.Serve(kNewer);
    UpdateWorld update(host.host());
    ASSERT_TRUE(update.Fetch());
    EXPECT_EQ(Numbers(update.info()), (gui::UpdateNumbers{13, 5, 1, 0, 0}));

    // No: back where the user was, and nothing else happens.
    QWidget owner;
    EXPECT_EQ(update.commands.PromptNewVersion(&owner), PromptOutcome::Declined);
    ASSERT_EQ(update.world.dialogs.shown.size(), 1u);
    EXPECT_TRUE(update.world.dialogs.shown[0].question);
    EXPECT_EQ(update.world.dialogs.shown[0].caption, update.Text(gui::Text::NewVersionCaption));
    EXPECT_EQ(update.world.dialogs.shown[0].text, update.Text(gui::Text::NewVersionQuestion));
    EXPECT_TRUE(update.opened.isEmpty());
    EXPECT_TRUE(update.stopOwners.empty());
    EXPECT_TRUE(update.exitCodes.empty());

    // Yes: the page about updating, the service stopped from the same window, the program ended with 0.
    update.world.dialogs.answers = {widgets::Answer::Yes};
    EXPECT_EQ(update.commands.PromptNewVersion(&owner), PromptOutcome::Ending);
    EXPECT_EQ(update.opened, QStringList{QStringLiteral("https://%1/download/").arg(host.host())});
    EXPECT_EQ(update.stopOwners, std::vector<QWidget*>{&owner});
    EXPECT_EQ(update.exitCodes, std::vector<int>{0});

    // A major version ahead with minor and build 0 is newer as well.
    host.Serve("<V>14</V><M>0</M><B>0</B><R>0</R><Y>0</Y>");
    ASSERT_TRUE(update.Fetch());
    EXPECT_EQ(update.commands.PromptNewVersion(&owner), PromptOutcome::Declined);
}

TEST(UpdateCheck, BrokenAnswersAskNothing)
{
    UpdateHost host;
    UpdateWorld update(host.host());
    const gui::UpdateNumbers unknown{-1, -1, -1, -1, -1};
    const gui::UpdateNumbers newer{13, 5, 1, 0, 0};

    // Each case starts from a fetch of a newer version. An answer that was read but lacks a number
    // forgets the version; one that could not be read (or not trusted) keeps it.
    const struct
    {
        const char* name;
        std::function<void()> breakIt;
        gui::UpdateNumbers after;
    } cases[] = {
        {"no Y", [&] { host.Serve("<V>13</V><M>5</M><B>9</B><R>0</R>"); }, unknown},
        {"the host's error page", [&] { host.Serve({}); }, unknown},
        {"a certificate for another name",
         [&] { update.world.state->settings.updateHost = QStringLiteral("127.0.0.1:%1").arg(host.port()); },
         newer},
        {"an authority not trusted", [&] { qunsetenv("SSL_CERT_FILE"); }, newer},
        {"a host that is not there",
         [&] { update.world.state->settings.updateHost = QStringLiteral("localhost:1"); }, newer},
        {"a setting that is not a host",
         [&] { update.world.state->settings.updateHost = host.host() + QStringLiteral("/elsewhere"); },
         newer},
    };
    for (const auto& entry : cases) {
        UpdateHost::Trust();
        update.world.state->settings.updateHost = host.host();
        host.Serve(kNewer);
        ASSERT_TRUE(update.Fetch()) << entry.name;
        entry.breakIt();
        EXPECT_FALSE(update.Fetch()) << entry.name;
        EXPECT_EQ(Numbers(update.info()), entry.after) << entry.name;
        if (entry.after != newer) {
            update.world.dialogs.shown.clear();
            EXPECT_EQ(update.commands.PromptNewVersion(nullptr), PromptOutcome::NothingToAsk) << entry.name;
            EXPECT_TRUE(update.world.dialogs.shown.empty()) << entry.name;
        }
    }
    UpdateHost::Trust();
    update.world.state->settings.updateHost = host.host();

    // A -1 in the file is read, and counts as a missing number when the prompt looks.
    host.Serve("<V>14</V><M>0</M><B>0</B><R>-1</R><Y>0</Y>");
    EXPECT_TRUE(update.Fetch());
    update.world.dialogs.shown.clear();
    EXPECT_EQ(update.commands.PromptNewVersion(nullptr), PromptOutcome::NothingToAsk);
    EXPECT_TRUE(update.world.dialogs.shown.empty());
}

TEST(UpdateCheck, SilentHostIsGivenUpWithinTheTimeOut)
{
    // Takes the connection and never says a word, not even its part of the handshake.
    ScriptedServer silent({ScriptedServer::Silence(std::chrono::seconds(20))}, 2);
    UpdateWorld update(QStringLiteral("localhost:%1").arg(silent.port()));
    update.info().V = 13, update.info().M = 5, update.info().B = 1, update.info().R = 0, update.info().Y = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(update.Fetch());
    EXPECT_FALSE(
        gui::UpdateInfo::SendInstallNotice(update.world.state->settings.updateHost, gui::kProductTag));
    const auto limit = 2 * gui::kRequestTime + std::chrono::seconds(2);
    EXPECT_LT(clock.elapsed(), limit.count()) << "both requests give up within their time";
    EXPECT_EQ(Numbers(update.info()), (gui::UpdateNumbers{13, 5, 1, 0, 0})) << "nothing was read";
}

TEST(UpdateCheck, ReplyWithItsLengthIsReadWithoutWaitingForTheClose)
{
    // A host that answers in full and then keeps the connection open.
    const TestAuthority& authority = TestAuthority::Shared();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(ReadBytes(authority.certificate)));
    tls.setPrivateKey(QSslKey(ReadBytes(authority.key), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
            request += peer->readAll();
            if (request.endsWith("\r\n\r\n"))
                peer->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(kSame.size()) +
                            "\r\n\r\n" + kSame);
        });
    });
    UpdateHost::Trust();
    UpdateWorld update(QStringLiteral("localhost:%1").arg(server.serverPort()));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(update.Fetch());
    EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(gui::kRequestTime).count() / 2);
    EXPECT_EQ(Numbers(update.info()), (gui::UpdateNumbers{13, 5, 0, 0, 0}));
}

TEST(UpdateCheck, RepliesBeyondTheBoundAreRefused)
{
    UpdateHost host;
    host.Serve(kSame + QByteArray(gui::kReplyBodyLimit, ' '));
    UpdateWorld update(host.host());
    EXPECT_FALSE(update.Fetch());
    EXPECT_EQ(update.info().NewestVersion(), -1);
    host.Serve(kSame + QByteArray(gui::kReplyBodyLimit - kSame.size(), ' '));
    EXPECT_TRUE(update.Fetch()) << "a body right at the bound is read";
}

TEST(UpdateCheck, WithoutAHostNotOneConnectionIsMade)
{
    // Both the program's own proxy and the one that the system's settings name lead to this trap: a
    // connection anywhere shows as a connection here.
    QTcpServer trap;
    ASSERT_TRUE(trap.listen(QHostAddress::LocalHost));
    const auto proxyAt = [](quint16 port) {
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port);
        qputenv("https_proxy", address);
        qputenv("http_proxy", address);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    };
    const auto restore = qScopeGuard([] {
        qunsetenv("https_proxy");
        qunsetenv("http_proxy");
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    });
    {
        // The trap works, and the request takes the system's proxy: with a host set, it goes there.
        ScriptedServer cutter({ScriptedServer::Expect("CONNECT .*"), ScriptedServer::Cut()});
        proxyAt(cutter.port());
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        EXPECT_FALSE(gui::HttpsGet(QStringLiteral("updates.example.org"), QStringLiteral("/")));
        EXPECT_TRUE(cutter.Received().startsWith("CONNECT updates.example.org:443 "))
            << cutter.Received().toStdString();
        proxyAt(trap.serverPort());
    }

    UpdateWorld update;
    gui::RunStartRequests(*update.world.state);
    EXPECT_FALSE(gui::UpdateInfo::SendInstallNotice({}, gui::kProductTag));
    update.commands.CheckUpdate(nullptr);
    EXPECT_EQ(update.Captions(), QStringList{update.Text(gui::Text::NoNewVersionCaption)});
    EXPECT_EQ(update.world.dialogs.shown[0].text, update.Text(gui::Text::NoNewVersion));
    EXPECT_EQ(update.info().NewestVersion(), -1);
    EXPECT_FALSE(trap.waitForNewConnection(300));
    EXPECT_FALSE(trap.hasPendingConnections());
}

TEST(InstallNotice, FirstStartAnnouncesTheInstallationAndLaterStartsDoNot)
{
    UpdateHost host;
    host.Serve(kSame);
    const QString code = gui::UpdateInfo::GuessCountryCode();
    host.Accept(code);
    UpdateWorld update(host.host());
    const QString local = update.world.state->settings.localSettingsPath;

    // TOP is written when the window first closes; until then every start is a first one.
    const struct
    {
        const char* top; // nullptr: no key
        bool first;
    } starts[] = {{nullptr, true}, {"  UNK ", true}, {"", true}, {"0", false}, {"120", false}};
    for (const auto& start : starts) {
        if (start.top)
            Profile(local).Write(QStringLiteral("MAINSCREEN"), QStringLiteral("TOP"),
                                 QLatin1String(start.top));
        EXPECT_EQ(gui::IsFirstStart(local), start.first) << (start.top ? start.top : "(none)");
    }

    Profile(local).Write(QStringLiteral("MAINSCREEN"), QStringLiteral("TOP"), QStringLiteral("UNK"));
    gui::RunStartRequests(*update.world.state);
    EXPECT_EQ(host.ServedOnceSettled(2), (QStringList{QStringLiteral("download/online-update-TAVO.txt"),
                                                      QStringLiteral("install/TAVO-") + code}));
    EXPECT_EQ(Numbers(update.info()), (gui::UpdateNumbers{13, 5, 0, 0, 0}));

    Profile(local).Write(QStringLiteral("MAINSCREEN"), QStringLiteral("TOP"), QStringLiteral("120"));
    gui::RunStartRequests(*update.world.state);
    EXPECT_EQ(host.ServedOnceSettled(4).mid(2),
              QStringList{QStringLiteral("download/online-update-TAVO.txt")});

    EXPECT_TRUE(gui::UpdateInfo::SendInstallNotice(host.host(), gui::kProductTag));
}

} // namespace
} // namespace calvetta::testing
