/*
 * Manages the column of auto-reply rules: it creates rule widgets, adds and removes them, checks
 * them together and collects them on close. The list wgs mirrors the column order, and a problem's
 * index refers to that list, so both must change together. Removing or editing a rule has no
 * effect outside the dialog until a close succeeds.
 */
#include "sendingui/sendautoreplyform.h"

#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "sending/autoreplyrules.h"
#include "sendingui/sendautoreplyitemform.h"
#include "ui/scalefactor.h"
#include "ui/scrolledcolumn.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SendAutoReplyForm::SendAutoReplyForm(float scaleFactor, MyConfigure *settings, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor), settings(settings)
{
    const auto scaled = [scaleFactor](int designValue) {
        return scaledPixels(designValue, scaleFactor);
    };
    setObjectName(QStringLiteral("SendAutoReplyForm"));
    const ScrolledColumn built = buildScrolledColumn(
        this, QStringLiteral("sendAutoreplyScrollArea"), QStringLiteral("sendAutoReplyVLayout"), 9);
    QWidget *contents = built.contents;
    sendAutoReplyVLayout = built.column;

    resize(scaled(540), scaled(355));
    setWindowTitle(tr("自动回复"));

    const QList<AutoReplyCfg> stored = settings->autoReply;
    if (stored.isEmpty()) {
        // Two blank rules show a first-time user what a rule looks like.
        addNewItem(0, nullptr);
        addNewItem(1, nullptr);
    } else {
        for (int i = 0; i < stored.size(); ++i) {
            // The local copy gives addNewItem the non-const pointer it takes. The widget copies
            // the values, so the local may end with the pass.
            AutoReplyCfg copy = stored.at(i);
            addNewItem(uint32_t(i), &copy);
        }
    }

    auto *addButton = new QPushButton(tr("增加新的单元"), contents);
    addButton->setFixedHeight(scaled(32));
    addButton->setFixedWidth(scaled(100));
    // Added after the initial rules, so it sits below them, and later rules are inserted at its
    // place.
    sendAutoReplyVLayout->addWidget(addButton, 0, Qt::AlignHCenter);
    connect(addButton, &QPushButton::clicked, this, &SendAutoReplyForm::onAddBtnClick);
}

// The index must equal the current number of rules: the widget goes to that place in the layout
// but always to the end of wgs, and any other value would make the two orders differ.
void SendAutoReplyForm::addNewItem(uint32_t index, AutoReplyCfg *c)
{
    auto *item = new SendAutoReplyItemForm(this, index, c, scaleFactor);
    // With two rules shown, index 2 puts the new one where the add button was and moves the button
    // to place 3.
    sendAutoReplyVLayout->insertWidget(int(index), item);
    connect(item, &SendAutoReplyItemForm::removeItem, this, &SendAutoReplyForm::onItemRemoveClick);
    connect(item, &SendAutoReplyItemForm::sendItemChanged, this,
            &SendAutoReplyForm::onChildChanged);
    sendAutoReplyVLayout->setAlignment(Qt::AlignTop);
    sendAutoReplyVLayout->setContentsMargins(0, 0, 0, 0);
    sendAutoReplyVLayout->setSpacing(10);
    wgs.append(item);
}

void SendAutoReplyForm::onAddBtnClick()
{
    // Right after the last rule, above the add button.
    addNewItem(uint32_t(wgs.size()), nullptr);
}

void SendAutoReplyForm::onItemRemoveClick(SendAutoReplyItemForm *p)
{
    sendAutoReplyVLayout->removeWidget(p);
    // Dropped from the list at once, so a check or a close that runs before the deferred deletion
    // no longer sees this rule.
    wgs.removeOne(p);
    verboseDebug("VLayout size %d, wgs size %d", sendAutoReplyVLayout->count(), int(wgs.size()));
    p->hide();
    // The request comes from inside p's own button handler, so p must outlive this call.
    p->deleteLater();
}

QList<AutoReplyCfg> SendAutoReplyForm::shownRules() const
{
    // Disabled rules are included and none is skipped, so position i here is also position i in
    // wgs. The callers need that to turn a problem's index into a widget.
    QList<AutoReplyCfg> rules;
    for (const SendAutoReplyItemForm *item : wgs)
        rules.append(item->rule());
    return rules;
}

void SendAutoReplyForm::onChildChanged()
{
    // A change in one rule leads to a look at all of them, so the rule that gets marked may be
    // another than the one edited. Only an empty condition is marked here; an invalid hex reply is
    // left to the rule's own handlers.
    const AutoReplyRuleProblem problem = firstRuleProblem(shownRules());
    if (problem.kind == AutoReplyRuleProblem::EmptyCondition)
        wgs.at(problem.index)->showEmptyConditionInfo();
}

void SendAutoReplyForm::closeEvent(QCloseEvent *event)
{
    // Cleared before the check, so after a refused close this list is empty, while nothing has
    // been sent or stored.
    autoReplyCfgs.clear();
    verboseDebug("SendAutoReplyForm wgs size %d", int(wgs.size()));
    const QList<AutoReplyCfg> shown = shownRules();
    const AutoReplyRuleProblem problem = firstRuleProblem(shown);
    if (problem.kind != AutoReplyRuleProblem::None) {
        // An invalid hex reply already shows its own text from the rule's handlers.
        if (problem.kind == AutoReplyRuleProblem::EmptyCondition)
            wgs.at(problem.index)->showEmptyConditionInfo();
        // Ignoring the event keeps the dialog open for the user to correct the rule.
        event->ignore();
        return;
    }
    // The same enabled rules are put in force and stored. Disabled ones are left out of both, so
    // they are missing when the dialog is next built from the settings.
    autoReplyCfgs = enabledRules(shown);
    emit sendAutoReplyData(autoReplyCfgs);
    settings->saveAutoReplyConfig(autoReplyCfgs);
    event->accept();
}
