#pragma once
// What the user chooses of a source, with what a new source starts with: a
// source holds it, and so does the record a source is made from, so that
// both begin alike.
#include <cstdint>

struct TSourceOptions {
  bool enabled = false;
  bool newsExtraction = true;
  // The page tracker's options.
  bool noveltyDetection = false;
  bool keepChangeTrack = true;
  bool ignoreHtmlTags = true;
  bool ignoreDates = true;
  bool ignoreBigHexaNumbers = true;
  int32_t historyLength = 3;
};

// The seven flags in the order of a block of the sources file.
inline constexpr bool TSourceOptions::*SourceFileFlags[] = {
    &TSourceOptions::enabled,
    &TSourceOptions::newsExtraction,
    &TSourceOptions::noveltyDetection,
    &TSourceOptions::keepChangeTrack,
    &TSourceOptions::ignoreHtmlTags,
    &TSourceOptions::ignoreDates,
    &TSourceOptions::ignoreBigHexaNumbers,
};
