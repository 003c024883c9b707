/*
 * Declares the object format enum with its raw 16-bit codes, a table of every case that
 * mtpObjectFormatFromRaw scans, and conversions to the raw code, from it and to the case name. A
 * case added to the enum must also go into the table, whose size is fixed at 25, or raw lookups
 * will never return it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Object format codes. The library sends only undefined (files) and associationFolder (folders).
enum class MTPObjectFormat : std::uint16_t {
    undefined = 0x3000,
    associationFolder = 0x3001,
    script = 0x3002,
    executable = 0x3003,
    text = 0x3004,
    html = 0x3005,
    dcf = 0x3006,
    aiff = 0x3007,
    wav = 0x3008,
    mp3 = 0x3009,
    avi = 0x300A,
    mpeg = 0x300B,
    asf = 0x300C,
    exifJpeg = 0x3801,
    tiffEp = 0x3802,
    bmp = 0x3804,
    gif = 0x3807,
    jfif = 0x3808,
    png = 0x380B,
    tiff = 0x380D,
    // The codes are not in numeric order here (mp4 and mkv come before flac and aac); nothing
    // relies on the order.
    mp4 = 0xB982,
    mkv = 0xB984,
    flac = 0xB906,
    aac = 0xB903,
    genericDocument = 0xBA00,
};

// Every case in declaration order.
inline constexpr std::array<MTPObjectFormat, 25> allMTPObjectFormats {
    MTPObjectFormat::undefined,
    MTPObjectFormat::associationFolder,
    MTPObjectFormat::script,
    MTPObjectFormat::executable,
    MTPObjectFormat::text,
    MTPObjectFormat::html,
    MTPObjectFormat::dcf,
    MTPObjectFormat::aiff,
    MTPObjectFormat::wav,
    MTPObjectFormat::mp3,
    MTPObjectFormat::avi,
    MTPObjectFormat::mpeg,
    MTPObjectFormat::asf,
    MTPObjectFormat::exifJpeg,
    MTPObjectFormat::tiffEp,
    MTPObjectFormat::bmp,
    MTPObjectFormat::gif,
    MTPObjectFormat::jfif,
    MTPObjectFormat::png,
    MTPObjectFormat::tiff,
    MTPObjectFormat::mp4,
    MTPObjectFormat::mkv,
    MTPObjectFormat::flac,
    MTPObjectFormat::aac,
    MTPObjectFormat::genericDocument,
};

constexpr std::uint16_t rawValue(MTPObjectFormat value)
{
    return static_cast<std::uint16_t>(value);
}
// nullopt for any code missing from allMTPObjectFormats.
std::optional<MTPObjectFormat> mtpObjectFormatFromRaw(std::uint16_t raw);
// The case's own name, e.g. "associationFolder".
std::string_view caseName(MTPObjectFormat value);
