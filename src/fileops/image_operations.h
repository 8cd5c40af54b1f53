#pragma once
// The operations of the progress window that change or convert disc images: a file written
// over a member inside an image, members cleared to zeros, the FCD and NRG conversions of a
// plain image, and the user data of a raw CD-XA file. Every write into an existing image is
// made in place: its length, its directories and every member's position stay as they are.
#include <cstdint>
#include <string>

namespace zarvik {

class FormCopy;

// "COPYTOISO": the active side's row named by `RequestText` over the member of the other
// side's image named by `RequestResult`, with the member's new size in its directory record.
void CopyToISOImageDLL(FormCopy& window);
// "CLEARINISO": the data of the listed members of the image the operation started on set to
// zeros, the last entry first.
void ClearFilesInISO(FormCopy& window);
// "ISOTOFCD", "FCDTOISO", "NRGTOISO" and "ISOTONRG": entry 0's `Source` into a new file
// `Target`.
void ConvertISOToFCD(FormCopy& window);
void ConvertFCDToISO(FormCopy& window);
void ConvertNRGImage(FormCopy& window);
// "CDXACONVERT": entry 0's `Size` user bytes of the raw sectors from entry 1's `Size` on.
void ConvertCDXA(FormCopy& window);

// The layouts the conversions write and read.
inline constexpr int64_t kSystemAreaBytes = 32768;  // sectors 0 to 15 of a plain image
inline constexpr int64_t kFcdHeaderBytes = 512;
inline constexpr int64_t kNrgLeadIn = 307200;
// The 512-byte header of an FCD V1.0 file for a plain image of `imageLength` bytes whose
// volume identifier (blanks left out) is `volume`.
std::string FcdHeader(double imageLength, const std::string& volume);

}  // namespace zarvik
