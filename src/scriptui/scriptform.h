#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class MyConfigure;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ScriptHost;
class ScriptPort;

/**
 * The script window "脚本": an editor with the script, run and stop, the run's log, and the last
 * scripts run (kept in the settings, see MyConfigure::addScript). The script runs on a thread of
 * its own, so the window answers while it runs, however long; stop ends it within milliseconds.
 * An error names its line in the log and the status line and puts the cursor on it.
 *
 * Closing the window only hides it; a running script goes on until it ends or is stopped.
 */
class ScriptForm : public QWidget
{
    Q_OBJECT
public:
    /** The port must outlive the window. */
    ScriptForm(float scaleFactor, MyConfigure *config, ScriptPort *port, QWidget *parent = nullptr);
    /** Stops a running script and waits for its thread. */
    ~ScriptForm() override;

    bool isRunning() const;
    /** The most lines the log holds; older ones give way. */
    static constexpr int MAX_LOG_LINES = 5000;

signals:
    /** A run is about to start: the port's settings can be brought up to date now. */
    void runStarting();

private slots:
    void on_scriptRunBtn_clicked();
    void on_scriptStopBtn_clicked();
    void on_scriptRecentComboBox_activated(int index);

private:
    void addLogLine(const QString &line);
    void flushLog();
    void showError(int line, const QString &message);
    void runEnded(int exitCode, bool stopped);
    void fillRecent();
    void setRunning(bool running);
    int scaled(int designValue) const;

    float scaleFactor;
    MyConfigure *config;
    std::unique_ptr<ScriptHost> host;
    QPlainTextEdit *editor = nullptr;
    QPlainTextEdit *logView = nullptr;
    QComboBox *recentBox = nullptr;
    QPushButton *runBtn = nullptr;
    QPushButton *stopBtn = nullptr;
    QLabel *statusLabel = nullptr;
    // Lines logged since the last look: a script that logs in a tight loop costs the window one
    // append a period, not one per line.
    QStringList pendingLog;
    QTimer logTimer;
    bool errorShown = false;
};
