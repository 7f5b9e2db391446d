// zintar-helpimage: draws the help window's picture. It builds the real main window offscreen at
// the scale 1.0 against a throw-away configuration, grabs the window's lower part (counters,
// option rows, port panel, send area and buttons) and writes the callouts around it, each joined
// by an orange line to the control it explains. Run it again whenever that part of the window
// changes:
//     build/zintar-helpimage src/resources/help.png

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The help window shows the picture at its natural size, so this is its size on screen.
constexpr int PICTURE_WIDTH = 747;
constexpr int PICTURE_HEIGHT = 591;
// The window's lower part starts just above the counters: a few rows of the receive area show
// where it ends.
constexpr int STRIP_HEIGHT = 132;
// Where the strip sits in the picture: room for six callouts above it and three below.
constexpr int STRIP_Y = 252;

const QColor lineColour(0xff, 0x98, 0x00);
const QColor textColour(0x31, 0x31, 0x31);
const QColor backgroundColour(0xf4, 0xf4, 0xf4);

struct Callout
{
    const char *control; // object name of the control it explains
    bool above;          // above the strip, the line meets the control's top edge; else its bottom
    QPoint topLeft;      // of the text box, in picture coordinates
    int width;           // of the text box; its height follows from the text
    QString text;
};

// The texts explain what a user most often gets wrong about each control.
const Callout callouts[] = {
    {"autoSplitterFrameCheckBox",
     true,
     {436, 12},
     303,
     QStringLiteral("自动分帧针对接收的数据：相隔一段时间到达的数据被当作不同的帧，分行显示。"
                    "所以只有每帧数据较小，或者发送方在帧与帧之间有停顿（比如间隔20ms、50ms）"
                    "时，自动分帧才有意义。")},
    {"recvHexCheckBox",
     true,
     {150, 12},
     270,
     QStringLiteral("Hex显示只改变接收数据的显示方式（16进制），不改变发送的数据。")},
    {"recvToFileCheckBox", true, {300, 130}, 130, QStringLiteral("接收数据保存到文件")},
    {"recvFilterLineEdit",
     true,
     {446, 130},
     160,
     QStringLiteral("过滤内容：只显示包含它的数据。输入后按回车或点击别处生效。")},
    {"sendBytesCountLabel", true, {70, 176}, 120, QStringLiteral("发送字节数")},
    {"recvBytesCountLabel", true, {4, 214}, 100, QStringLiteral("接收字节数")},
    {"sendHexCheckBox", false, {160, 404}, 130, QStringLiteral("按16进制发送")},
    {"sendAutoFreqLineEdit",
     false,
     {330, 444},
     230,
     QStringLiteral("定时发送的数值是频率（浮点数）：0.1 表示每10秒发送一帧，1 表示每秒一帧，"
                    "10 表示每秒十帧。输入后按回车或点击别处生效。")},
    {"autoReplyCheckBox",
     false,
     {572, 404},
     167,
     QStringLiteral("自动回复：收到特定的数据时，自动发送预先定义的数据。还需要在“菜单”中"
                    "设置自动回复的内容。")},
};

QRect textBox(const QFont &font, const Callout &c)
{
    const int padding = 6;
    const QRect textArea = QFontMetrics(font).boundingRect(QRect(0, 0, c.width - 2 * padding, 1000),
                                                           Qt::TextWordWrap, c.text);
    return QRect(c.topLeft, QSize(c.width, textArea.height() + 2 * padding));
}

void drawCallout(QPainter &p, const QFont &font, const Callout &c, const QRect &control)
{
    const QRect box = textBox(font, c);
    // A straight vertical line when the control lies under (or over) the box, else a slanted one
    // from the box's nearest corner.
    const int lineX = qBound(box.left() + 4, control.center().x(), box.right() - 4);
    const QPoint from(lineX, c.above ? box.bottom() : box.top());
    const QPoint to(control.center().x(), c.above ? control.top() : control.bottom());
    p.setPen(QPen(lineColour, 2));
    p.drawLine(from, to);
    p.setBrush(lineColour);
    p.drawEllipse(to, 3, 3);

    p.setPen(QPen(lineColour, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(textColour);
    p.setFont(font);
    p.drawText(box.adjusted(6, 6, -6, -6), Qt::TextWordWrap, c.text);
}

int fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawn without a display: the picture must not depend on the desktop it was made on.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: zintar-helpimage <output.png>"));

    // The window reads its options from a configuration of its own, so the picture shows the
    // defaults and no real duru.cfg is touched.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary directory"));
    MySerialPortInfo portInfo([] { return QList<PortEntry>{{"COM3", QStringLiteral("USB串口")}}; });
    MyConfigure configure(dir.filePath(QStringLiteral("duru.cfg")));
    globalPortInfo = &portInfo;
    globalConfigure = &configure;
    globalHttpHandle = nullptr;

    MainWindow::overrideLogicalDpi(96);
    MainWindow window;
    globalMainWindow = &window;
    window.resize(PICTURE_WIDTH, window.height());
    window.show();
    QApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();

    const int stripTop = window.height() - STRIP_HEIGHT;
    const QImage strip = window.grab(QRect(0, stripTop, PICTURE_WIDTH, STRIP_HEIGHT)).toImage();

    QImage picture(PICTURE_WIDTH, PICTURE_HEIGHT, QImage::Format_RGB32);
    picture.fill(backgroundColour);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, STRIP_Y, strip);
    p.setPen(QColor(0xe1, 0xe1, 0xe1));
    p.drawLine(0, STRIP_Y - 1, PICTURE_WIDTH, STRIP_Y - 1);
    p.drawLine(0, STRIP_Y + STRIP_HEIGHT, PICTURE_WIDTH, STRIP_Y + STRIP_HEIGHT);

    // The style sheet's font, which the main window maps to a Chinese font where it is missing.
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(13);
    const QPoint toPicture(0, STRIP_Y - stripTop);
    for (const Callout &c : callouts) {
        const QWidget *control = window.findChild<QWidget *>(QLatin1String(c.control));
        if (!control)
            return fail(QStringLiteral("no control named %1").arg(QLatin1String(c.control)));
        const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
        drawCallout(p, font, c, inWindow.translated(toPicture));
    }
    p.end();

    if (!picture.save(args.at(1), "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(args.at(1)));
    return 0;
}
