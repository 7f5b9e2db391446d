/*
 * Hands each request to the Qt dialog unless an answer is waiting, which it then returns without
 * opening a window. The answers are file-wide state, one slot for each kind of dialog: an answer
 * serves one call, and setting another before that call replaces it.
 */
#include "ui/dialogseam.h"

#include <QFileDialog>

#include <optional>

namespace {
// Optional rather than an empty string for "not set", because an empty name is itself an answer:
// it is what Qt returns for a cancelled dialog.
std::optional<QString> nextSaveFileName;
// Read only while a file name is waiting and set together with it, so it needs no reset.
QString nextSaveFilter;
std::optional<QString> nextOpenFileName;
std::optional<QMessageBox::StandardButton> nextWarning;
int warnings = 0;
} // namespace

QString DialogSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter)
{
    if (nextSaveFileName) {
        // Copied out first, since reset() destroys the stored string.
        const QString answer = *nextSaveFileName;
        nextSaveFileName.reset();
        if (selectedFilter)
            *selectedFilter = nextSaveFilter;
        return answer;
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

void DialogSeam::answerNextSaveFileName(const QString &fileName, const QString &selectedFilter)
{
    nextSaveFileName = fileName;
    nextSaveFilter = selectedFilter;
}

QString DialogSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    if (nextOpenFileName) {
        const QString answer = *nextOpenFileName;
        nextOpenFileName.reset();
        return answer;
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

void DialogSeam::answerNextOpenFileName(const QString &fileName)
{
    nextOpenFileName = fileName;
}

QMessageBox::StandardButton DialogSeam::warning(QWidget *parent, const QString &title,
                                                const QString &text)
{
    ++warnings;
    if (nextWarning) {
        const QMessageBox::StandardButton answer = *nextWarning;
        nextWarning.reset();
        return answer;
    }
    return QMessageBox::warning(parent, title, text);
}

void DialogSeam::answerNextWarning(QMessageBox::StandardButton button)
{
    nextWarning = button;
}

int DialogSeam::warningCount()
{
    return warnings;
}
