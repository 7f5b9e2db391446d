#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

/**
 * The modal dialogs the windows use, behind one seam: a test answers the next dialog in advance,
 * so no test ever blocks on a modal window.
 */
namespace DialogSeam {

/**
 * QFileDialog::getSaveFileName, unless an answer was set with answerNextSaveFileName. The filter
 * the user chose goes to selectedFilter when it is given.
 */
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter, QString *selectedFilter = nullptr);
/** The next save dialog answers fileName, with selectedFilter as the filter chosen. */
void answerNextSaveFileName(const QString &fileName, const QString &selectedFilter = QString());

/** QFileDialog::getOpenFileName, unless an answer was set with answerNextOpenFileName. */
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);
void answerNextOpenFileName(const QString &fileName);

/** QMessageBox::warning, unless an answer was set with answerNextWarning. */
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
void answerNextWarning(QMessageBox::StandardButton button);
/** How many warnings were asked for so far (shown or answered in advance). */
int warningCount();

} // namespace DialogSeam
