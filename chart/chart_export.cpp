#include "chart/chart_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSvgGenerator>
#include <QTemporaryFile>

#include <qcustomplot.h>

namespace velmira {

namespace {

[[noreturn]] void Refuse(const QString& path, const std::string& reason)
{
    throw ExportError("The picture '" + QFile::encodeName(path).toStdString() + "' cannot be written: " + reason);
}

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

PictureFormat PictureFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return PictureFormat::Png;
    if (suffix == QLatin1String("pdf")) return PictureFormat::Pdf;
    if (suffix == QLatin1String("svg")) return PictureFormat::Svg;
    Refuse(path, "its name must end in .png, .pdf or .svg");
}

void ExportChart(QCustomPlot& chart, const QString& path, QSize size, double png_scale)
{
    const PictureFormat format = PictureFormatOf(path);
    if (size.width() < 1 || size.height() < 1) Refuse(path, "the picture has no area");
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                                            QStringLiteral(".XXXXXX")));
    if (!temporary.open()) Refuse(path, temporary.errorString().toStdString());
    temporary.close();
    if (!Write(chart, format, temporary.fileName(), size, png_scale) || QFileInfo(temporary.fileName()).size() == 0)
        Refuse(path, "the picture could not be drawn into the file");
    // The temporary file was made for this user only; a picture is for anyone to read.
    QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        Refuse(path, std::strerror(errno));
    temporary.setAutoRemove(false);
}

}  // namespace velmira
