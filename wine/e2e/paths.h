// Where the end-to-end checks find the Windows build's programs and put their
// screenshots; the native build passes both directories in.
#pragma once
#include <string>

namespace wine_e2e {

inline std::string WindowsBuildDir() { return KIBBO_WINDOWS_BUILD_DIR; }
inline std::string KibboExe() { return WindowsBuildDir() + "/kibbo.exe"; }
inline std::string ProbeExe() { return WindowsBuildDir() + "/wine/probe.exe"; }
inline std::string ShotsDir() { return KIBBO_WINE_SHOTS_DIR; }

}  // namespace wine_e2e
