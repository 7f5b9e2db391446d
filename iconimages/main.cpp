// zintar-iconimages: draws the program's icon at the sizes that desktops and Windows ask for, from
// the one drawing src/resources/icons/zintar.svg. Run it again whenever the drawing changes:
//     build/zintar-iconimages src/resources/icons/zintar.svg src/resources/icons
// It writes zintar-<size>.png for every size below and zintar.ico, which holds all of them for
// the Windows executable.

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

const int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QImage render(QSvgRenderer &drawing, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon file whose images are stored as PNG, which Windows reads since Vista: a directory of
// 16-byte entries after a 6-byte header, then the images. A width or height of 256 is written as 0.
QByteArray icoFile(const QList<QPair<int, QByteArray>> &pngs)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pngs.size());
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (const auto &png : pngs) {
        const quint8 side = png.first >= 256 ? 0 : quint8(png.first);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(png.second.size()) << offset;
        offset += quint32(png.second.size());
    }
    for (const auto &png : pngs)
        out.writeRawData(png.second.constData(), png.second.size());
    return file;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: zintar-iconimages DRAWING.svg OUTPUT_DIRECTORY\n";
        return 2;
    }
    QSvgRenderer drawing(args.at(1));
    if (!drawing.isValid()) {
        err << "cannot read " << args.at(1) << '\n';
        return 1;
    }
    QList<QPair<int, QByteArray>> pngs;
    for (int size : iconSizes) {
        const QByteArray png = pngBytes(render(drawing, size));
        const QString path = QStringLiteral("%1/zintar-%2.png").arg(args.at(2)).arg(size);
        if (!writeFile(path, png)) {
            err << "cannot write " << path << '\n';
            return 1;
        }
        pngs.append({size, png});
    }
    const QString icoPath = args.at(2) + QStringLiteral("/zintar.ico");
    if (!writeFile(icoPath, icoFile(pngs))) {
        err << "cannot write " << icoPath << '\n';
        return 1;
    }
    return 0;
}
