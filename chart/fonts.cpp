/*
 * Builds the windows' and the chart's fonts: each asks first for a DejaVu condensed family, then
 * the plain one, at a pixel size, with a style hint as the last fallback.
 */
#include "chart/fonts.h"

#include <QStringList>

namespace velmira {

namespace {

QFont Face(const QStringList& families, QFont::StyleHint kind, int pixels)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(kind);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

QFont SansFont(int pixels)
{
    return Face({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")}, QFont::SansSerif, pixels);
}

QFont SerifFont(int pixels)
{
    return Face({QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Serif")}, QFont::Serif, pixels);
}

}  // namespace velmira
