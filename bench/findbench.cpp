// Find benchmark: searching a full receive area.
//
//   bench_find [characters=4194304] [rounds=20]
//
// Builds a receive area's worth of text (time-stamped lines of text and of hex, as the window
// shows them) and prints the CPU milliseconds one search takes: the best and the median of the
// rounds, for a text that occurs rarely, one that occurs on every line, a hex pair that occurs
// many times per line, and the same with the case ignored.
//
// Then the same text fills a real receive area (offscreen), and a search is typed into its find
// bar: the figure is the whole path, from reading the area's text to the view scrolled to the
// current match and the matches in view highlighted.

#include "benchmeasure.h"

#include "receiveui/recvfindbar.h"
#include "receiveui/recvtextedit.h"
#include "receiveui/recvview.h"
#include "receive/textfinder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs()
{
    return 1000 * bench::threadCpuSeconds();
}

QString receiveAreaText(int characters)
{
    QString text;
    text.reserve(characters + 200);
    for (int line = 0; text.size() < characters; ++line) {
        const QString stamp = QStringLiteral("%1:%2:%3.%4")
                                  .arg(line / 3600000 % 24, 2, 10, QLatin1Char('0'))
                                  .arg(line / 60000 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(line / 1000 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(line % 1000, 3, 10, QLatin1Char('0'));
        if (line % 2)
            text += stamp + QStringLiteral(" 收: t=%1 v=%2 温度正常\n").arg(line).arg(line % 997);
        else
            text += stamp
                    + QStringLiteral(" 收: 01 03 0a 00 %1 00 7b 1f 0a 23 \n")
                          .arg(line % 256, 2, 16, QLatin1Char('0'));
    }
    text.truncate(characters);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int characters = args.value(1, QStringLiteral("4194304")).toInt();
    const int rounds = std::max(1, args.value(2, QStringLiteral("20")).toInt());

    const QString text = receiveAreaText(characters);

    struct Case
    {
        const char *name;
        QString needle;
        Qt::CaseSensitivity sensitivity;
    };
    const Case cases[] = {
        {"rare text", QStringLiteral("t=54321 "), Qt::CaseSensitive},
        {"on every line", QStringLiteral("温度正常"), Qt::CaseSensitive},
        {"hex pair, many per line", QStringLiteral("0a"), Qt::CaseSensitive},
        {"rare text, case ignored", QStringLiteral("T=54321 "), Qt::CaseInsensitive},
        {"hex, case ignored", QStringLiteral("1F 0A 23"), Qt::CaseInsensitive},
    };
    std::printf("text: %lld characters, %d rounds\n", qlonglong(text.size()), rounds);
    for (const Case &c : cases) {
        std::vector<double> times;
        TextFinder finder;
        for (int round = 0; round < rounds; ++round) {
            const double start = threadCpuMs();
            finder.search(text, c.needle, c.sensitivity, text.size() / 2);
            times.push_back(threadCpuMs() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-26s %8lld matches  best %7.2f ms  median %7.2f ms per search\n", c.name,
                    qlonglong(finder.matches().size()), times.front(), times[times.size() / 2]);
    }

    // The receive area, as the window fills it: a paragraph per frame line.
    RecvTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setWordWrapMode(QTextOption::WrapAnywhere);
    edit.setReadOnly(true);
    edit.resize(801, 423);
    edit.show();
    QLabel received;
    QLabel sent;
    RecvView view(&edit, &received, &sent, characters);
    view.beginUpdate();
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int mark = line.indexOf(QStringLiteral("收: "));
        view.append({line.left(mark + 3), true, line.mid(mark + 3)});
    }
    view.endUpdate(true);
    app.processEvents();
    RecvFindBar bar(&edit, 1.0f);
    bar.openBar();
    auto *line = bar.findChild<QLineEdit *>(QStringLiteral("findLineEdit"));
    std::printf("receive area: %d characters in %d paragraphs\n", edit.document()->characterCount(),
                edit.document()->blockCount());
    for (const Case &c : cases) {
        if (c.sensitivity != Qt::CaseInsensitive && c.needle != QStringLiteral("温度正常"))
            continue;
        std::vector<double> times;
        for (int round = 0; round < std::min(rounds, 10); ++round) {
            line->clear();
            const double start = threadCpuMs();
            line->setText(c.needle);
            emit line->textEdited(c.needle);
            times.push_back(threadCpuMs() - start);
            app.processEvents();
        }
        std::sort(times.begin(), times.end());
        std::printf("find bar, %-26s %8lld matches  best %7.2f ms  median %7.2f ms per search\n",
                    c.name, qlonglong(bar.finder().matches().size()), times.front(),
                    times[times.size() / 2]);
    }
    return 0;
}
