// The chart as a picture file: PNG (pixels), PDF and SVG (vectors). The format
// follows the file's extension (a stream without one gets PNG). The file is
// written as every file Velmira writes is (files/atomic_file.h), so a failed
// export leaves no half-written file, and permissions and symbolic links are
// kept.
#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <string>

#include "core/exception.h"

class QCustomPlot;
class QPainter;

namespace velmira {

class ExportError : public CategoryError<ErrorCategory::Io> {
public:
    using CategoryError::CategoryError;
};

enum class PictureFormat { Png, Pdf, Svg };

// The ExportError "The picture '<path>' cannot be written: <reason>"; RefusePicture throws it.
ExportError PictureError(const QString& path, const std::string& reason);
[[noreturn]] void RefusePicture(const QString& path, const std::string& reason);

// By the extension, in any case; a stream without one (standard output "-",
// a pipe, a device) gets PNG. Throws ExportError for any other name.
PictureFormat PictureFormatOf(const QString& path);

// Writes what chart shows now at size (chart units: pixels on screen); a PNG
// has png_scale times as many pixels each way. Throws ExportError naming the
// file and the reason.
void ExportChart(QCustomPlot& chart, const QString& path, QSize size, double png_scale);

// The same for any drawing: draw paints the picture into a device of size
// (in pixels on screen; a PNG has png_scale times as many each way).
void ExportDrawing(const QString& path, QSize size, double png_scale, const std::function<void(QPainter&)>& draw);

}  // namespace velmira
