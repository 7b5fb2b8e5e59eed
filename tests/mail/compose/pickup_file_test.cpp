// Pickup-folder files: the envelope, the message in its standard form, and a file that the mail server
// can only ever find complete.
#include "mail/compose/pickup_file.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>

namespace calvetta::mail {
namespace {

using calvetta::testing::ReadBytes;
using calvetta::testing::TempFolder;
using calvetta::testing::WriteBytes;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(PickupFile, NamesAreFreshAndTheSameWithOrWithoutATrailingSlash)
{
    const QRegularExpression form(
        U("^/var/pickup/TAVO-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.eml$"));
    const QString one = PickupFileName(U("/var/pickup"));
    const QString two = PickupFileName(U("/var/pickup/"));
    EXPECT_TRUE(form.match(one).hasMatch()) << one.toStdString();
    EXPECT_TRUE(form.match(two).hasMatch()) << two.toStdString();
    EXPECT_NE(one, two);
    // No folder configured: no name, so that nothing is written anywhere.
    EXPECT_EQ(PickupFileName(QString()), QString());
    EXPECT_FALSE(WritePickupFile(U("/etc/hostname"), PickupFileName(QString()), U("a@example.org"),
                                 U("b@example.org")));
}

TEST(PickupFile, HoldsTheEnvelopeAndTheStandardMessage)
{
    TempFolder folder;
    const QString saved = folder.Path(U("temp_svcpickup.eml"));
    // As a kit may save it: LF line ends, UTF-8 in the subject, no MIME-Version.
    WriteBytes(saved, "From: \"Liste\" <news@example.org>\nTo: <b@example.com>\nSubject: Gr\xC3\xBC\xC3\x9F"
                      "e\nContent-Type: text/plain; charset=utf-8\n\nHallo\n");
    const QString pickup = PickupFileName(folder.Path());
    ASSERT_TRUE(
        WritePickupFile(saved, pickup, U("news@example.org"), U("  b@example.com\r\nx-receiver: c@x ")));

    const QByteArray bytes = ReadBytes(pickup);
    ASSERT_TRUE(bytes.startsWith(
        "x-sender: news@example.org\r\nx-receiver: b@example.com  x-receiver: c@x\r\nFrom: "))
        << bytes.toStdString();
    const qsizetype message = bytes.indexOf("From: ");
    const auto read = calvetta::testing::ReadWithPython(bytes.mid(message));
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_TRUE(read.onlyCrLf);
    EXPECT_EQ(read.headers[U("subject")].toString(), U("Grüße"));
    EXPECT_EQ(read.parts.at(0).content, QByteArray("Hallo\r\n"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers
}

TEST(PickupFile, RefusesWhatItCannotWrite)
{
    TempFolder folder;
    const QString saved = folder.Path(U("saved.eml"));
    WriteBytes(saved, "Subject: x\r\n\r\nbody\r\n");
    EXPECT_FALSE(WritePickupFile(saved, folder.Path(U("a.eml")), U("l@example.org"), U("   ")));
    EXPECT_FALSE(WritePickupFile(folder.Path(U("missing.eml")), folder.Path(U("b.eml")), U("l@x"), U("r@x")));
    EXPECT_FALSE(WritePickupFile(saved, folder.Path(U("no/such/folder/c.eml")), U("l@x"), U("r@x")));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({U("saved.eml")}));
}

// A collector that watches the folder sees the file's name arrive by a rename, complete, and never
// sees it created or written under that name.
TEST(PickupFile, AppearsUnderItsNameOnlyWhenComplete)
{
    TempFolder folder;
    const QString saved = folder.Path(U("saved.eml"));
    WriteBytes(saved,
               "Subject: big\r\n\r\n" + QByteArray("0123456789abcdef0123456789abcdef\r\n").repeated(200'000));
    const QString pickup = PickupFileName(folder.Path(U("pickup")));
    ASSERT_TRUE(QDir().mkpath(folder.Path(U("pickup"))));

    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(folder.Path(U("pickup"))).constData(),
                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
              0);
    ASSERT_TRUE(WritePickupFile(saved, pickup, U("l@example.org"), U("r@example.org")));

    const QByteArray name = QFile::encodeName(QFileInfo(pickup).fileName());
    std::vector<uint32_t> eventsOnName;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && name == event->name)
                eventsOnName.push_back(event->mask);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    EXPECT_EQ(eventsOnName, std::vector<uint32_t>({IN_MOVED_TO}));
    EXPECT_GT(QFileInfo(pickup).size(), 200'000 * 34);
}

} // namespace
} // namespace calvetta::mail
