/*
 * Maps raw 16-bit object format codes to MTPObjectFormat cases by scanning allMTPObjectFormats,
 * and gives each case its own name as text.
 */
#include "MTPObjectFormat.h"

// Linear scan of the 25 cases. A code that no case carries, such as 0x3803, yields nullopt rather
// than undefined, so callers pick their own fallback.
std::optional<MTPObjectFormat> mtpObjectFormatFromRaw(std::uint16_t raw)
{
    for (MTPObjectFormat value : allMTPObjectFormats) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

std::string_view caseName(MTPObjectFormat value)
{
    // Each declared case has its own branch, so a case added to the enum without one falls through
    // to the empty result below.
    switch (value) {
    case MTPObjectFormat::undefined:
        return "undefined";
    case MTPObjectFormat::associationFolder:
        return "associationFolder";
    case MTPObjectFormat::script:
        return "script";
    case MTPObjectFormat::executable:
        return "executable";
    case MTPObjectFormat::text:
        return "text";
    case MTPObjectFormat::html:
        return "html";
    case MTPObjectFormat::dcf:
        return "dcf";
    case MTPObjectFormat::aiff:
        return "aiff";
    case MTPObjectFormat::wav:
        return "wav";
    case MTPObjectFormat::mp3:
        return "mp3";
    case MTPObjectFormat::avi:
        return "avi";
    case MTPObjectFormat::mpeg:
        return "mpeg";
    case MTPObjectFormat::asf:
        return "asf";
    case MTPObjectFormat::exifJpeg:
        return "exifJpeg";
    case MTPObjectFormat::tiffEp:
        return "tiffEp";
    case MTPObjectFormat::bmp:
        return "bmp";
    case MTPObjectFormat::gif:
        return "gif";
    case MTPObjectFormat::jfif:
        return "jfif";
    case MTPObjectFormat::png:
        return "png";
    case MTPObjectFormat::tiff:
        return "tiff";
    case MTPObjectFormat::mp4:
        return "mp4";
    case MTPObjectFormat::mkv:
        return "mkv";
    case MTPObjectFormat::flac:
        return "flac";
    case MTPObjectFormat::aac:
        return "aac";
    case MTPObjectFormat::genericDocument:
        return "genericDocument";
    }
    // Reached only by a value that is no declared case, e.g. one cast from a raw number; the
    // result is an empty view.
    return {};
}
