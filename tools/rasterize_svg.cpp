// Renders an SVG drawing into a PNG of a given pixel size with Qt's own SVG
// renderer, so the committed raster pictures match what Qt draws.
//
//   rasterize_svg INPUT.svg OUTPUT.png [WIDTHxHEIGHT] [--background=COLOR|none | -b COLOR]
//
// Without a size the drawing's own size is used. With an opaque background
// colour the PNG has no alpha channel; with "none" (the default) everything
// outside the drawing stays transparent.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>
#include <utility>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "rasterize_svg: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Rendering needs no screen; run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList files;
    QSize size;
    QColor background = Qt::transparent;
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    QStringList args = app.arguments().mid(1);
    // "-b COLOR" is the short form, usable where a double hyphen is not (XML comments).
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("-b"))
            args.replace(i, QStringLiteral("--background=") + args.takeAt(i + 1));
    }
    for (const QString& arg : std::as_const(args)) {
        if (arg.startsWith(QLatin1String("--background="))) {
            const QString value = arg.section(QLatin1Char('='), 1);
            background = value == QLatin1String("none") ? QColor(Qt::transparent) : QColor(value);
            if (!background.isValid())
                return fail(QStringLiteral("unknown colour '%1'").arg(value));
        } else if (const auto match = sizePattern.match(arg); match.hasMatch()) {
            size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        return fail(QStringLiteral("usage: rasterize_svg INPUT.svg OUTPUT.png [WIDTHxHEIGHT] "
                                   "[--background=COLOR|none | -b COLOR]"));

    QSvgRenderer renderer(files[0]);
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read SVG '%1'").arg(files[0]));
    if (size.isEmpty())
        size = renderer.defaultSize();

    const bool opaque = background.alpha() == 255;
    QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (!image.save(files[1], "PNG"))
        return fail(QStringLiteral("cannot write PNG '%1'").arg(files[1]));
    return 0;
}
