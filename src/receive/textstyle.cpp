/*
 * Measures how strongly two colours contrast and moves a text colour that is too faint in steps of
 * a tenth towards black or white. TextStyle::readable() puts a style's own colours, or the area's
 * defaults where one is unset, through that and leaves the background as it is.
 */
#include "receive/textstyle.h"

#include <cmath>

namespace {

// Reads the low byte alone, so luminance() can pass a shifted colour with higher bits still set.
double channel(quint32 value)
{
    const double c = double(value & 0xff) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(quint32 rgb)
{
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

quint32 mix(quint32 from, quint32 to, double t)
{
    quint32 out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double a = double((from >> shift) & 0xff);
        const double b = double((to >> shift) & 0xff);
        out |= quint32(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

} // namespace

double contrastRatio(quint32 rgb1, quint32 rgb2)
{
    const double l1 = luminance(rgb1);
    const double l2 = luminance(rgb2);
    return (qMax(l1, l2) + 0.05) / (qMin(l1, l2) + 0.05);
}

quint32 readableOn(quint32 foreground, quint32 background)
{
    if (contrastRatio(foreground, background) >= MIN_CONTRAST)
        return foreground;
    // Towards black on a light background, towards white on a dark one: the hue stays as long
    // as it can.
    const bool lightBackground =
        contrastRatio(0x000000, background) >= contrastRatio(0xffffff, background);
    const quint32 target = lightBackground ? 0x000000 : 0xffffff;
    for (int step = 1; step < 10; ++step) {
        const quint32 shade = mix(foreground, target, step / 10.0);
        if (contrastRatio(shade, background) >= MIN_CONTRAST)
            return shade;
    }
    // The better of black and white has a contrast of at least about 4.58 on any background, so
    // this still meets MIN_CONTRAST.
    return target;
}

TextStyle TextStyle::readable() const
{
    if (!has(HasForeground) && !has(HasBackground))
        return *this;
    TextStyle out = *this;
    const quint32 bg = has(HasBackground) ? background : AREA_BACKGROUND_COLOR;
    const quint32 fg = has(HasForeground) ? foreground : AREA_TEXT_COLOR;
    const quint32 shown = readableOn(fg, bg);
    // A style with only a background gains a foreground just when the default text fails on it: on
    // black, 0x000000 becomes 0x808080 at step 5.
    if (shown != fg || has(HasForeground)) {
        out.foreground = shown;
        out.flags |= HasForeground;
    }
    return out;
}
