// The receive area's colours: the highlight rules window, which the more menu opens, and the
// escape-sequence colours option of the settings window. Both are handed to the receive pipeline,
// and the area is rebuilt so that what it shows follows them at once.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "receiveui/highlightrulesform.h"

void MainWindow::showHighlightRulesWindow()
{
    if (!highlightRulesForm) {
        highlightRulesForm =
            new HighlightRulesForm(scaleFactor, globalConfigure->highlightRules, this);
        highlightRulesForm->setWindowTitle(tr("高亮规则"));
        highlightRulesForm->setWindowFlag(Qt::Dialog, true);
        connect(highlightRulesForm, &HighlightRulesForm::rulesChanged, this,
                &MainWindow::applyHighlightRules);
    }
    highlightRulesForm->show();
}

void MainWindow::applyHighlightRules(const QList<HighlightRuleCfg> &rules)
{
    globalConfigure->saveHighlightRules(rules);
    recvPipeline->setHighlightRules(rules);
    recvPipeline->redisplayAll();
}

void MainWindow::applyAnsiColor(bool on)
{
    recvPipeline->setAnsiColors(on);
    recvPipeline->redisplayAll();
}
