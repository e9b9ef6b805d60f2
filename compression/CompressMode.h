// TCompressMode: which codec a packed stream uses. Good = LZH, Fast = LZRW1/KH,
// Auto = let Tlzrw1::Advise choose per input. The values are the program's own
// and stable.
#pragma once

namespace vantora {

enum class TCompressMode : int { Good = 0, Fast = 1, Auto = 2 };

}  // namespace vantora
