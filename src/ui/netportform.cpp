/*
 * Collects a connection kind, host and port and emits them as netPortChosen. The constructor
 * builds the fields, connects the slots by object name and calls reset() for the starting state.
 * OK either shows a problem or emits the signal, and in both cases leaves the dialog open, so the
 * receiver closes it or answers with showProblem().
 */
#include "ui/netportform.h"

#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
const char *const SERVER_SCHEME = "tcp-server";
// A server listens on the machine's own address unless the user types another: reachable from
// elsewhere only when asked for.
const char *const SERVER_DEFAULT_ADDRESS = "127.0.0.1";
} // namespace

QStringList NetPortForm::schemes()
{
    // Must keep the order of the kindComboBox entries, since the list index is the only link
    // between them: index 2 is the TCP server in both.
    return {QStringLiteral("rfc2217"), QStringLiteral("tcp"), QLatin1String(SERVER_SCHEME),
            QStringLiteral("udp")};
}

NetPortForm::NetPortForm(float scaleFactor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NetPortForm"));
    setWindowTitle(tr("网络端口"));
    const auto scaled = [scaleFactor](int designValue) {
        return scaledPixels(designValue, scaleFactor);
    };

    kindComboBox = make<QComboBox>(this, "kindComboBox");
    kindComboBox->addItems(
        {tr("远程串口 (RFC 2217)"), tr("TCP 客户端"), tr("TCP 服务器"), tr("UDP")});
    kindComboBox->setItemDelegate(new QStyledItemDelegate(this));
    hostLabel = makeLabel(this, "hostLabel", tr("主机"));
    hostLineEdit = make<QLineEdit>(this, "hostLineEdit");
    portLineEdit = make<QLineEdit>(this, "portLineEdit");
    // The validator still lets an empty field or "0" stand while typing, so OK checks the range
    // again.
    portLineEdit->setValidator(new QIntValidator(1, 65535, portLineEdit));
    problemLabel = make<QLabel>(this, "problemLabel");
    problemLabel->setStyleSheet(QStringLiteral("QLabel { color : #d32f2f; }"));
    problemLabel->setWordWrap(true);
    okBtn = makeButton(this, "okBtn", tr("确定"));
    okBtn->setDefault(true);
    cancelBtn = makeButton(this, "cancelBtn", tr("取消"));

    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "kindLabel", tr("类型")), 0, 0);
    grid->addWidget(kindComboBox, 0, 1);
    grid->addWidget(hostLabel, 1, 0);
    grid->addWidget(hostLineEdit, 1, 1);
    grid->addWidget(makeLabel(this, "portLabel", tr("端口")), 2, 0);
    grid->addWidget(portLineEdit, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancelBtn);
    buttons->addStretch();
    buttons->addWidget(okBtn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(problemLabel);
    column->addLayout(buttons);
    setMinimumWidth(scaled(280));
    for (QPushButton *button : {okBtn, cancelBtn})
        button->setFixedSize(scaled(78), scaled(28));

    // Finds children by object name, so it runs after they are all named.
    QMetaObject::connectSlotsByName(this);
    reset();
}

void NetPortForm::reset()
{
    kindComboBox->setCurrentIndex(0);
    // Called directly because setCurrentIndex() emits nothing when the index is already 0.
    on_kindComboBox_currentIndexChanged(0);
    hostLineEdit->clear();
    portLineEdit->clear();
    problemLabel->clear();
    problemLabel->hide();
}

void NetPortForm::showProblem(const QString &text)
{
    problemLabel->setText(text);
    problemLabel->show();
}

void NetPortForm::on_kindComboBox_currentIndexChanged(int index)
{
    // An index of -1 yields an empty scheme and counts as no server.
    const bool server = schemes().value(index) == QLatin1String(SERVER_SCHEME);
    hostLabel->setText(server ? tr("地址") : tr("主机"));
    // Only an empty field gets the default: an address the user typed stays.
    if (server && hostLineEdit->text().isEmpty())
        hostLineEdit->setText(QLatin1String(SERVER_DEFAULT_ADDRESS));
}

void NetPortForm::on_okBtn_clicked()
{
    const QString host = hostLineEdit->text().trimmed();
    // Text that is not a number gives 0, which the range check refuses.
    const int port = portLineEdit->text().toInt();
    if (host.isEmpty()) {
        showProblem(tr("请填写主机"));
        return;
    }
    if (port < 1 || port > 65535) {
        showProblem(tr("端口应在 1 到 65535 之间"));
        return;
    }
    // Hidden before the signal, so a problem the receiver reports during the emit stays visible.
    // The range check above keeps the cast from wrapping, as 65536 would to 0.
    problemLabel->hide();
    emit netPortChosen(schemes().value(kindComboBox->currentIndex()), host, quint16(port));
}

void NetPortForm::on_cancelBtn_clicked()
{
    close();
}
