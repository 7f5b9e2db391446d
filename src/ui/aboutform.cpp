/*
 * Builds the About window from labels that are placed by hand, without a layout, at the scale
 * given to the constructor. The order there matters: the labels are made first, placeLabels() then
 * sizes and moves them, and the picture is loaded last because it is scaled to the final size of
 * its label.
 */
#include "ui/aboutform.h"

#include "base/verboselog.h"
#include "ui/projectinfo.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QDebug>
#include <QLabel>
#include <QPixmap>

namespace {
const QString nothingToShow = QStringLiteral("-");

QString projectSite()
{
    // Trimmed first, so a site made up of spaces also shows as the dash.
    const QString site = ProjectInfo::site().trimmed();
    return site.isEmpty() ? nothingToShow : site;
}
} // namespace

AboutForm::AboutForm(float scaleFactor, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Form"));
    // Only a first size: placeLabels() sets the scaled one before the constructor ends.
    resize(373, 266);
    aboutTitleLabel = makeLabel(this, "aboutTitleLabel", tr("Zintar串口调试助手"));
    aboutTitleLabel->setAlignment(Qt::AlignCenter);
    authLabel = makeLabel(this, "authLabel", tr("作者："));
    groupNameLabel = makeLabel(this, "groupNameLabel", tr("Zintar项目组"));
    contactLabel = makeLabel(this, "contactLabel", tr("联系："));
    emailLabel = makeLabel(this, "emailLabel", projectSite());
    // An address longer than the row is cut off; the tool tip and a selection still give all of it.
    emailLabel->setToolTip(emailLabel->text());
    emailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    qqlabel = makeLabel(this, "qqlabel", tr("QQ群："));
    qqNumLabel = makeLabel(this, "qqNumLabel", nothingToShow);
    attentionLabel = makeLabel(this, "attentionLabel", tr("关注技术趋势："));
    wechatIconLabel = makeLabel(this, "wechatIconLabel", tr("微信号：") + nothingToShow);
    wechatIconLabel->setAlignment(Qt::AlignCenter);
    QMetaObject::connectSlotsByName(this);

    placeLabels();

    QPixmap picture;
    // The pixmap replaces the label's text. If loading fails, the caption with its dash stays
    // visible in the same place.
    if (picture.load(QStringLiteral(":/wechat.png"))) {
        verboseDebug("load success");
        wechatIconLabel->setPixmap(
            picture.scaled(wechatIconLabel->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    } else {
        qDebug("load failed");
    }
}

// Needs all labels to exist. The form and the labels get their sizes first, because the positions
// below are computed from them. Each label is then placed from ones already moved, so changing the
// order of the moves would use stale coordinates.
void AboutForm::placeLabels()
{
    const float s = scaleFactor;
    const auto scaled = [s](int designValue) { return scaledPixels(designValue, s); };
    resize(scaled(350), scaled(280));
    aboutTitleLabel->setFixedSize(scaled(150), scaled(28));
    for (QLabel *label : {authLabel, contactLabel, qqlabel})
        label->setFixedSize(scaled(50), scaled(28));
    for (QLabel *label : {groupNameLabel, emailLabel, qqNumLabel})
        label->setFixedSize(scaled(150), scaled(28));
    attentionLabel->setFixedSize(scaled(100), scaled(28));
    wechatIconLabel->setFixedSize(scaled(100), scaled(100));

    // One pixel times the scale between rows and between a caption and its value; the sums are
    // truncated once, at the end.
    auto rightOf = [s](const QLabel *l) { return int(float(l->x() + l->width()) + s); };
    auto below = [s](const QLabel *l) { return int(float(l->y() + l->height()) + s); };
    aboutTitleLabel->move((width() - aboutTitleLabel->width()) / 2, scaled(10));
    authLabel->move(scaled(100), scaled(50));
    groupNameLabel->move(rightOf(authLabel), authLabel->y());
    contactLabel->move(authLabel->x(), below(authLabel));
    // The value column takes its x from the group name and its y from the caption beside it, so
    // moving the first row moves the rows below as well.
    emailLabel->move(groupNameLabel->x(), contactLabel->y());
    qqlabel->move(contactLabel->x(), below(contactLabel));
    qqNumLabel->move(emailLabel->x(), qqlabel->y());
    attentionLabel->move(qqlabel->x(), below(qqlabel));
    // Centred on the form's width, not on the columns, as is the title.
    wechatIconLabel->move((width() - wechatIconLabel->width()) / 2, below(attentionLabel));
}
