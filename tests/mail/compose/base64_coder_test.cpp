// The Base64 coder against Qt's own, and the line breaking of the parts that carry files.
#include "mail/compose/base64_coder.h"
#include "mail/compose/mime_builder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace calvetta::mail {
namespace {

TEST(Base64Coder, RoundTripsEveryLengthAndAgreesWithAnIndependentCoder)
{
    QRandomGenerator random(7);
    CBase64Coder coder; // one coder for all: its buffers are reused between calls
    for (int length = 0; length <= 300; ++length) {
        QByteArray bytes(length, '\0');
        for (char& b : bytes)
            b = char(random.bounded(256));
        coder.EncodeBytes(bytes);
        ASSERT_EQ(coder.GetEncodedData(), bytes.toBase64()) << length;
        coder.DecodeBytes(coder.GetEncodedData());
        ASSERT_EQ(coder.GetRawData(), bytes) << length;
    }
}

TEST(Base64Coder, DecodesLenientlyAsMailNeeds)
{
    CBase64Coder coder;
    const struct
    {
        const char* text;
        QByteArray raw;
    } cases[] = {
        {"QUJD\r\nREVG\n R0g=\t", "ABCDEFGH"}, // line ends, tabs and blanks anywhere
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"Q*==", QByteArray::fromBase64("Q+==")}, // a stray character reads as "+"
        {"QUJ", "AB"},                            // a short last group gives one byte less than it has
    };
    for (const auto& c : cases) {
        coder.DecodeString(c.text);
        EXPECT_EQ(coder.GetRawData(), c.raw) << c.text;
    }
    coder.EncodeString(nullptr); // nothing happens
    EXPECT_EQ(coder.GetRawData(), QByteArray("AB"));
}

TEST(Base64Coder, APartCutsItsFileIntoLinesOf72)
{
    testing::TempFolder folder;
    std::vector<int> thousand(18, 72);
    thousand.push_back(40);
    const struct
    {
        int size;
        std::vector<int> lines;
    } cases[] = {{0, {}}, {54, {72}}, {100, {72, 64}}, {1000, thousand}};
    for (const auto& c : cases) {
        const QString path = folder.Path(QStringLiteral("file%1.bin").arg(c.size));
        testing::WriteBytes(path, QByteArray(c.size, 'x'));
        CSMTPBodyPart part;
        ASSERT_TRUE(part.SetContentTypeFromFile(path));
        const std::optional<QByteArray> body = part.GetPartBody();
        ASSERT_TRUE(body);
        std::vector<int> lengths;
        for (const QByteArray& line : body->split('\n'))
            if (!body->isEmpty())
                lengths.push_back(int(line.trimmed().size()));
        EXPECT_EQ(lengths, c.lines) << c.size;
        EXPECT_FALSE(body->endsWith("\r\n"));
        EXPECT_EQ(QByteArray::fromBase64(*body), QByteArray(c.size, 'x'));
    }
}

} // namespace
} // namespace calvetta::mail
