/*
 * Writes a QCustomPlot chart, or any drawing made through a QPainter, as a PNG, PDF or SVG
 * picture, with the format taken from the path by PictureFormatOf. ExportChart lets the chart draw
 * into a file inside a temporary folder, reads those bytes back and passes them to
 * ReplaceFileOrThrow. ExportDrawing paints into an in-memory buffer and passes that to the same
 * writer. Every failure goes through RefusePicture, which throws the ExportError that PictureError
 * builds from the path and a reason.
 */
#include "chart/chart_export.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include "files/atomic_file.h"
#include "files/output_target.h"

namespace velmira {

namespace {

// One unit of the view box is one chart pixel, because the view box matches size. Returns false
// when the painter cannot begin or end on the generator.
bool WriteSvg(QCustomPlot& chart, const QString& path, QSize size)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Velmira"));
    QCPPainter painter;
    if (!painter.begin(&svg)) return false;
    chart.toPainter(&painter, size.width(), size.height());
    return painter.end();
}

// Dispatches on the format. The final return is reached only for a value outside the enumeration.
bool Write(QCustomPlot& chart, PictureFormat format, const QString& path, QSize size, double png_scale)
{
    switch (format) {
    case PictureFormat::Png:
        return chart.savePng(path, size.width(), size.height(), png_scale);
    case PictureFormat::Pdf:
        return chart.savePdf(path, size.width(), size.height(), QCP::epNoCosmetic, QStringLiteral("Velmira"));
    case PictureFormat::Svg:
        return WriteSvg(chart, path, size);
    }
    return false;
}

}  // namespace

ExportError PictureError(const QString& path, const std::string& reason)
{
    return ExportError("The picture '" + QFile::encodeName(path).toStdString() + "' cannot be written: " + reason);
}

void RefusePicture(const QString& path, const std::string& reason) { throw PictureError(path, reason); }

PictureFormat PictureFormatOf(const QString& path)
{
    // The suffix is lowercased, so "CHART.PNG" counts as PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return PictureFormat::Png;
    if (suffix == QLatin1String("pdf")) return PictureFormat::Pdf;
    if (suffix == QLatin1String("svg")) return PictureFormat::Svg;
    // Standard output, a pipe or a device has no ending to go by.
    if (suffix.isEmpty() && OutputTargetOf(QFile::encodeName(path).toStdString()).kind != OutputKind::File)
        return PictureFormat::Png;
    // Any other suffix, and an empty one on a plain file, ends here; RefusePicture does not
    // return.
    RefusePicture(path, "its name must end in .png, .pdf or .svg");
}

void ExportChart(QCustomPlot& chart, const QString& path, QSize size, double png_scale)
{
    const PictureFormat format = PictureFormatOf(path);
    // The format is checked first, so a bad name is reported before a bad size.
    if (size.width() < 1 || size.height() < 1) RefusePicture(path, "the picture has no area");
    // The drawing routines write only to a named file: they draw into a folder
    // of this user's own, and the one file writer replaces the target.
    const QTemporaryDir drawing;
    if (!drawing.isValid()) RefusePicture(path, "no folder to draw in: " + drawing.errorString().toStdString());
    const QString drawn = drawing.filePath(QStringLiteral("picture"));
    if (!Write(chart, format, drawn, size, png_scale)) RefusePicture(path, "the picture could not be drawn into the file");
    QFile picture(drawn);
    if (!picture.open(QIODevice::ReadOnly)) RefusePicture(path, picture.errorString().toStdString());
    const QByteArray bytes = picture.readAll();
    // An empty file counts as a failure even when Write reported success.
    if (bytes.isEmpty()) RefusePicture(path, "the picture could not be drawn into the file");
    // The lambda gives the writer's failure reason the same "The picture ... cannot be written"
    // form.
    ReplaceFileOrThrow(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                       [&path](const std::string& reason) { return PictureError(path, reason); });
}

// Unlike ExportChart, no temporary file is used: every format is drawn into bytes in memory before
// the one replacement of the target.
void ExportDrawing(const QString& path, QSize size, double png_scale, const std::function<void(QPainter&)>& draw)
{
    const PictureFormat format = PictureFormatOf(path);
    if (size.width() < 1 || size.height() < 1) RefusePicture(path, "the picture has no area");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPainter painter;
    if (format == PictureFormat::Png) {
        // The image has png_scale times the pixels each way, and the device pixel ratio lets draw
        // keep working in screen pixels; 408 x 288 at scale 2 gives 816 x 576 pixels.
        QImage image(size * png_scale, QImage::Format_ARGB32);
        image.setDevicePixelRatio(png_scale);
        if (!painter.begin(&image)) RefusePicture(path, "the picture could not be drawn");
        draw(painter);
        painter.end();
        if (!image.save(&buffer, "PNG")) RefusePicture(path, "the picture could not be drawn");
    } else if (format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Velmira"));
        if (!painter.begin(&svg)) RefusePicture(path, "the picture could not be drawn");
        draw(painter);
        painter.end();
    } else {
        // A resolution of 72 makes one unit one point, and the page is sized in points to size
        // with no margins, so the page is exactly the picture.
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Velmira"));
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        if (!painter.begin(&pdf)) RefusePicture(path, "the picture could not be drawn");
        draw(painter);
        painter.end();
    }
    ReplaceFileOrThrow(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                       [&path](const std::string& reason) { return PictureError(path, reason); });
}

}  // namespace velmira
