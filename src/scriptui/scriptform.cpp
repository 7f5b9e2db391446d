/*
 * Runs the user's script through a ScriptHost and shows its log, errors and end. A run starts in
 * the run button's slot, which stores the source, clears the state of the last run and starts the
 * host. From then on the host's signals drive the window: log lines gather in pendingLog until
 * logTimer or an error flushes them, and runEnded puts the buttons back. errorShown carries a
 * failure from showError to runEnded, so the closing status does not overwrite it.
 */
#include "scriptui/scriptform.h"

#include "config/myconfigure.h"
#include "script/scripthost.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

constexpr int LOG_PERIOD_MS = 50;
constexpr int RECENT_LABEL_CHARS = 48;

// A kept script is named by its first line that says something.
QString recentLabel(const QString &source)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        // A line of 60 characters gives its first 48 and the ellipsis; one of exactly 48 stays
        // whole.
        return text.size() > RECENT_LABEL_CHARS
                   ? text.left(RECENT_LABEL_CHARS) + QStringLiteral("…")
                   : text;
    }
    return QString();
}

} // namespace

ScriptForm::ScriptForm(float scaleFactor, MyConfigure *config, ScriptPort *port, QWidget *parent)
    : QWidget(parent), scaleFactor(scaleFactor), config(config),
      host(std::make_unique<ScriptHost>(port))
{
    setObjectName(QStringLiteral("ScriptForm"));
    setWindowTitle(tr("脚本"));

    auto *recentLabelWidget = makeText<QLabel>(this, "scriptRecentLabel", tr("最近的脚本"));
    recentBox = make<QComboBox>(this, "scriptRecentComboBox");
    recentBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    recentBox->setMinimumContentsLength(24);
    runBtn = makeText<QPushButton>(this, "scriptRunBtn", tr("运行"));
    stopBtn = makeText<QPushButton>(this, "scriptStopBtn", tr("停止"));
    for (QPushButton *button : {runBtn, stopBtn}) {
        button->setFixedHeight(scaled(28));
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text())
                                + scaled(24));
    }
    statusLabel = make<QLabel>(this, "scriptStatusLabel");
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editor = make<QPlainTextEdit>(this, "scriptEdit");
    editor->setFont(fixed);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setPlaceholderText(tr("// 例如：\nsend(\"PING\\r\\n\");\nlog(expect(/PONG/, 1000));"));
    logView = make<QPlainTextEdit>(this, "scriptLogEdit");
    logView->setFont(fixed);
    logView->setReadOnly(true);
    logView->setMaximumBlockCount(MAX_LOG_LINES);

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(scaled(8));
    toolbar->addWidget(runBtn);
    toolbar->addWidget(stopBtn);
    toolbar->addSpacing(scaled(12));
    toolbar->addWidget(recentLabelWidget);
    toolbar->addWidget(recentBox, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addLayout(toolbar);
    layout->addWidget(editor, 3);
    layout->addWidget(statusLabel);
    layout->addWidget(logView, 2);
    resize(scaled(600), scaled(480));

    logTimer.setInterval(LOG_PERIOD_MS);
    connect(&logTimer, &QTimer::timeout, this, &ScriptForm::flushLog);
    connect(host.get(), &ScriptHost::logLine, this, &ScriptForm::addLogLine);
    connect(host.get(), &ScriptHost::failed, this, &ScriptForm::showError);
    connect(host.get(), &ScriptHost::finished, this, &ScriptForm::runEnded);

    fillRecent();
    // The last script run is where the user left off.
    if (!config->scripts.isEmpty())
        editor->setPlainText(config->scripts.constFirst());
    setRunning(false);
    // Connects the on_<object name>_<signal> slots by the children's object names, so it has to
    // follow their creation, and a renamed widget needs its slot renamed too.
    QMetaObject::connectSlotsByName(this);
}

// Defined here because the unique_ptr needs the complete ScriptHost type to delete it; the header
// only declares that class.
ScriptForm::~ScriptForm() = default;

int ScriptForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

bool ScriptForm::isRunning() const
{
    return host->isRunning();
}

void ScriptForm::on_scriptRunBtn_clicked()
{
    if (host->isRunning())
        return;
    const QString source = editor->toPlainText();
    if (source.trimmed().isEmpty()) {
        statusLabel->setText(tr("脚本为空"));
        return;
    }
    // Kept before it runs: a script that hangs the device is still there next time.
    config->addScript(source);
    fillRecent();
    // Emitted before start(), so directly connected receivers have finished with the port's
    // settings when the script begins.
    emit runStarting();
    logView->clear();
    pendingLog.clear();
    errorShown = false;
    // On a refused start the buttons stay as they were and the timer stays off.
    if (!host->start(source))
        return;
    statusLabel->setText(tr("运行中…"));
    setRunning(true);
    logTimer.start();
}

void ScriptForm::on_scriptStopBtn_clicked()
{
    // Only asks for the end; the buttons change when finished reaches runEnded.
    host->stop();
}

// activated comes from the user's choice alone, so refilling the box in fillRecent never replaces
// the text in the editor.
void ScriptForm::on_scriptRecentComboBox_activated(int index)
{
    if (index >= 0 && index < config->scripts.size())
        editor->setPlainText(config->scripts.at(index));
}

void ScriptForm::addLogLine(const QString &line)
{
    // With 5000 lines waiting, one more drops the oldest, so a flood between two flushes cannot
    // grow the list without bound.
    pendingLog << line;
    // Only the newest lines can be shown; the rest would be dropped by the view anyway.
    if (pendingLog.size() > MAX_LOG_LINES)
        pendingLog.erase(pendingLog.begin(), pendingLog.end() - MAX_LOG_LINES);
}

void ScriptForm::flushLog()
{
    if (pendingLog.isEmpty())
        return;
    // Each joined line becomes a block of its own, which is what the view's maximum block count
    // counts.
    logView->appendPlainText(pendingLog.join(QLatin1Char('\n')));
    pendingLog.clear();
}

void ScriptForm::showError(int line, const QString &message)
{
    const QString text =
        line > 0 ? tr("第 %1 行出错：%2").arg(line).arg(message) : tr("出错：%1").arg(message);
    // Queued behind the waiting lines and flushed at once, so the error appears after everything
    // logged before it.
    pendingLog << text;
    flushLog();
    statusLabel->setText(text);
    errorShown = true;
    if (line > 0) {
        const QTextBlock block = editor->document()->findBlockByLineNumber(line - 1);
        if (block.isValid()) {
            QTextCursor cursor(block);
            cursor.select(QTextCursor::LineUnderCursor);
            editor->setTextCursor(cursor);
            editor->centerCursor();
        }
    }
}

void ScriptForm::runEnded(int exitCode, bool stopped)
{
    // The last flush picks up lines logged since the last tick, which no later tick would show.
    logTimer.stop();
    flushLog();
    setRunning(false);
    // A stop takes precedence over an error in the status line; the exit code shows only when
    // neither happened.
    if (stopped)
        statusLabel->setText(tr("已停止"));
    else if (!errorShown)
        statusLabel->setText(tr("已结束，退出码 %1").arg(exitCode));
}

void ScriptForm::fillRecent()
{
    // Rebuilt in the order of config->scripts, because the box's index is used directly as an
    // index into that list.
    recentBox->clear();
    for (const QString &source : qAsConst(config->scripts))
        recentBox->addItem(recentLabel(source));
}

void ScriptForm::setRunning(bool running)
{
    runBtn->setEnabled(!running);
    stopBtn->setEnabled(running);
}
