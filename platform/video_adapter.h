#pragma once

namespace quelvor {

// The display adapter a video configuration reports, with the codes of the old adapter
// detection. The program tells the VGA screen (30 text rows) from the others, whose
// graphics screens have the EGA's 25.
enum class VideoAdapter { Mono = 1, Cga = 2, Ega = 4, Vga = 8, Mcga = 16, Hercules = 32 };

}  // namespace quelvor
