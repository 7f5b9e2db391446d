/*
 * Builds a scrollable column of send rows under a small header, fills the rows from the settings
 * and relays their send signals to its own listeners. The rows keep their own text and Hex flag;
 * this window only collects them again when it closes. Row order is therefore the one link between
 * the stored list and the screen.
 */
#include "sendingui/multisendform.h"

#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "ui/scalefactor.h"
#include "ui/scrolledcolumn.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MultiSendForm::MultiSendForm(float scaleFactor, MyConfigure *settings, const MultiSendState &state,
                             QWidget *parent)
    : QWidget(parent), settings(settings)
{
    const auto scaled = [scaleFactor](int designValue) {
        return scaledPixels(designValue, scaleFactor);
    };
    setObjectName(QStringLiteral("MultiSendForm"));
    const ScrolledColumn built = buildScrolledColumn(this, QStringLiteral("multiSendScrollArea"),
                                                     QStringLiteral("multiSendVLayout"), 0);
    QWidget *contents = built.contents;
    QVBoxLayout *rowColumn = built.column;
    rowColumn->setSizeConstraint(QLayout::SetMaximumSize);

    resize(scaled(470), scaled(350));
    setWindowTitle(tr("多窗口发送"));

    // The header's "Hex" stands above the rows' Hex boxes, just left of the Send buttons.
    auto *header = new QHBoxLayout;
    auto *hexLabel = new QLabel(QStringLiteral("Hex"), contents);
    hexLabel->setFixedSize(scaled(25), scaled(25));
    header->addWidget(hexLabel, 1, Qt::AlignRight);
    header->addSpacing(scaled(90));
    rowColumn->addLayout(header);

    const QList<MultiSendCfg> stored = settings->multiSend;
    for (int i = 0; i < ROW_COUNT; ++i) {
        // The row copies what the pointer refers to, so this local needs to live only for one
        // pass. Rows past the end of the stored list get null and start blank.
        const MultiSendCfg cfg = i < stored.size() ? stored.at(i) : MultiSendCfg();
        auto *row =
            new MultiSendItemForm(this, i < stored.size() ? &cfg : nullptr, scaleFactor, state);
        connect(row, &MultiSendItemForm::sendMultiData, this, &MultiSendForm::sendMultiData);
        items.append(row);
        row->setSeqNumber(i);
        // The header was added first, so each row goes one place below its index: row 0 at place
        // 1.
        rowColumn->insertWidget(i + 1, row);
        rowColumn->setAlignment(Qt::AlignTop);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(0);
    }
}

void MultiSendForm::closeEvent(QCloseEvent *event)
{
    // Stored rows carry no numbers: empty rows are left out, and the next start fills the rows
    // from the top in this order.
    QList<MultiSendCfg> msArray;
    // With only rows 0 and 3 filled, two entries are stored, and they come back as rows 0 and 1.
    // Stored entries beyond ROW_COUNT never got a row, so they are not written back.
    for (const MultiSendItemForm *row : qAsConst(items)) {
        if (!row->entry().str.isEmpty())
            msArray.append(row->entry());
    }
    verboseDebug("msArray size %d", int(msArray.size()));
    settings->saveMultiSendConfig(msArray);
    event->accept();
}
