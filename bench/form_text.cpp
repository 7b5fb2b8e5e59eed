// How the clean-up of a request's body grows with the body: for each hostile shape the body is made four
// times longer and the time must grow about four times, not sixteen. The plain way of removing a tag
// (find it, delete every copy of exactly that text, look again from the start) runs beside it on
// smaller sizes, for comparison; the tests show that both read ordinary forms alike.
#include "bench_support.h"
#include "service/mailbox/requests.h"

#include <cstdio>
#include <functional>

#include <QString>

namespace {

using calvetta::bench::Clock;
using calvetta::bench::SecondsSince;
using calvetta::service::ConvertHtmlToText;

constexpr int kBase = 20'000;
constexpr int kGrowth = 4;
constexpr double kLinearLimit = 6.0; // a ratio well below the square of the growth

// The removal of one marker's tags as written down long ago: quadratic on bodies like those below.
QString PlainRemoval(QString text, const QString& marker)
{
    for (;;) {
        const qsizetype start = text.indexOf(marker);
        const qsizetype close = start < 0 ? -1 : text.indexOf(QLatin1Char('>'), start);
        if (close < 0)
            return text;
        text.remove(text.mid(start, close - start + 1));
    }
}

struct Shape
{
    const char* label;
    std::function<QString(int)> make;
};

const Shape kShapes[] = {
    {"tags that deletion joins",
     [](int n) {
         return QStringLiteral("<html>") + QStringLiteral("<tab").repeated(n) + QStringLiteral("<table>") +
                QStringLiteral("le>").repeated(n) + QStringLiteral("</html>");
     }},
    {"rows all different",
     [](int n) {
         QString body = QStringLiteral("<html><table>");
         for (int i = 0; i < n; ++i)
             body += QStringLiteral("<tr id=%1><td>x</td></tr>").arg(i);
         return body + QStringLiteral("</table></html>");
     }},
    {"runs of blanks",
     [](int n) {
         return QStringLiteral("a") + QString(qsizetype(n) * 50, QLatin1Char(' ')) + QStringLiteral("b");
     }},
};

double Seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return SecondsSince(start);
}

} // namespace

int main()
{
    bool linear = true;
    for (const Shape& shape : kShapes) {
        const QString small = shape.make(kBase), large = shape.make(kBase * kGrowth);
        const double smallSeconds = Seconds([&] { ConvertHtmlToText(small); });
        const double largeSeconds = Seconds([&] { ConvertHtmlToText(large); });
        const double ratio = largeSeconds / smallSeconds;
        linear = linear && ratio < kLinearLimit;
        std::printf("%-26s %9lld chars %8.4f s, %9lld chars %8.4f s: x%.1f\n", shape.label,
                    static_cast<long long>(small.size()), smallSeconds, static_cast<long long>(large.size()),
                    largeSeconds, ratio);
    }

    // The plain removal of "<table" tags on the first shape, at a tenth and a quarter of its base size.
    const QString tenth = kShapes[0].make(kBase / 10), quarter = kShapes[0].make(kBase / 4);
    const double tenthSeconds = Seconds([&] { PlainRemoval(tenth, QStringLiteral("<table")); });
    const double quarterSeconds = Seconds([&] { PlainRemoval(quarter, QStringLiteral("<table")); });
    std::printf(
        "plain removal, for comparison: %lld chars %.4f s, %lld chars %.4f s: x%.1f for x2.5 the text\n",
        static_cast<long long>(tenth.size()), tenthSeconds, static_cast<long long>(quarter.size()),
        quarterSeconds, quarterSeconds / tenthSeconds);

    std::printf("%s\n", linear ? "linear: every shape grew by less than x6 for x4 the body" : "NOT LINEAR");
    return linear ? 0 : 1;
}
