// SPDX-License-Identifier: MIT
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_screen.hpp"

namespace glimra::platform::win32 {

namespace {

// Shcore's exports, looked up at run time since older systems lack them.
using GetProcessDpiAwarenessFn = HRESULT(WINAPI*)(HANDLE process, int* awareness);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR monitor, int type, UINT* dpi_x, UINT* dpi_y);

// Plain ints, to match the int parameters in the function types above.
constexpr int process_dpi_unaware = 0;
constexpr int mdt_effective_dpi = 0;

// Null when the library lacks the export, so check before calling. The pointer is good only while
// the library stays loaded, so the caller must keep `library` alive across the call.
template <typename Fn>
Fn find_export(const OwnedLibrary& library, const char* name) {
    // GetProcAddress hands back a generic function pointer; the export's real type is Fn.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library.get(), name)));
}

OwnedLibrary load_shcore() {
    return OwnedLibrary(LoadLibraryW(L"Shcore.dll"));
}

// Fails when the DLL or its export is missing, or with the HRESULT of the call itself.
std::expected<int, CaptureError> process_awareness() {
    const OwnedLibrary shcore = load_shcore();
    if (!shcore) {
        return std::unexpected(CaptureError::message("LoadLibraryW Shcore.dll failed"));
    }
    auto get_awareness = find_export<GetProcessDpiAwarenessFn>(shcore, "GetProcessDpiAwareness");
    if (!get_awareness) {
        return std::unexpected(
            CaptureError::message("GetProcAddress GetProcessDpiAwareness failed"));
    }
    int awareness = 0;
    const HRESULT result = get_awareness(GetCurrentProcess(), &awareness);
    if (FAILED(result)) {
        return std::unexpected(CaptureError::os(static_cast<std::int32_t>(result), {}));
    }
    return awareness;
}

}  // namespace

std::expected<float, CaptureError> effective_dpi_scale(HMONITOR monitor) {
    auto awareness = process_awareness();
    if (!awareness) {
        return std::unexpected(awareness.error());
    }
    // To an unaware process Windows reports 96 DPI whatever the monitor's setting, which would
    // pass for a true scale of 1.0. Failing here sends monitor_scale to the device caps instead.
    if (*awareness == process_dpi_unaware) {
        return std::unexpected(CaptureError::message("Process not DPI aware"));
    }
    const OwnedLibrary shcore = load_shcore();
    if (!shcore) {
        return std::unexpected(CaptureError::message("LoadLibraryW Shcore.dll failed"));
    }
    auto get_dpi = find_export<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor");
    if (!get_dpi) {
        return std::unexpected(CaptureError::message("GetProcAddress GetDpiForMonitor failed"));
    }
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    const HRESULT result = get_dpi(monitor, mdt_effective_dpi, &dpi_x, &dpi_y);
    if (FAILED(result)) {
        return std::unexpected(CaptureError::os(static_cast<std::int32_t>(result), {}));
    }
    // 96 DPI is 100 percent, so 144 gives 1.5. Only the horizontal value is used, as Windows
    // reports the same DPI for both axes.
    return static_cast<float>(dpi_x) / 96.0f;
}

// Compares the real pixel width with the width this process is shown: 1920 over 1280 gives 1.5.
// There is no error result; each failure falls back to 1.0.
float device_caps_scale(HMONITOR monitor) {
    MONITORINFOEXW info{};
    // The size of MONITORINFOEXW, not of the shorter MONITORINFO. It tells GetMonitorInfoW to fill
    // in szDevice, which CreateDCW needs below.
    info.cbSize = 104;
    if (!GetMonitorInfoW(monitor, &info)) {
        return 1.0f;
    }
    const OwnedDc dc(CreateDCW(info.szDevice, info.szDevice, nullptr, nullptr));
    if (!dc) {
        return 1.0f;
    }
    const int physical = GetDeviceCaps(dc.get(), DESKTOPHORZRES);
    const int logical = GetDeviceCaps(dc.get(), HORZRES);
    // A device that reports no width would give 0/0; treat it as unscaled.
    if (physical <= 0 || logical <= 0) {
        return 1.0f;
    }
    return static_cast<float>(physical) / static_cast<float>(logical);
}

float Win32Screen::monitor_scale(MonitorHandle m) {
    // Whatever went wrong on the DPI path is of no interest: the device caps answer instead.
    const auto scale = effective_dpi_scale(to_hmonitor(m));
    // The result is always a usable number, since device_caps_scale ends at 1.0 when it cannot
    // measure.
    return scale ? *scale : device_caps_scale(to_hmonitor(m));
}

}  // namespace glimra::platform::win32
