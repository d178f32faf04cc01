/*
 * Reads and changes the X screen size. Each call opens its own XConnection and checks it before
 * use. An XErrorTrap is set up before the X requests, and in setDisplayMode its sync() result
 * helps decide success. desktopSize reads the root window's size. setDisplayMode looks up the
 * requested size in the RandR screen configuration, keeps the current rotation, and keeps the
 * current refresh rate only when the new size lists it.
 */
#include "platform/Display.h"

#include "XConnection.h"

#include <X11/extensions/Xrandr.h>

namespace corvanth::platform {

using detail::XConnection;
using detail::XErrorTrap;

QSize desktopSize()
{
    XConnection x;
    if (!x)
        return {};
    XErrorTrap trap(x.display());
    XWindowAttributes attributes{};
    // The root window spans the whole screen. If its attributes cannot be read, the result is an
    // empty size.
    if (!XGetWindowAttributes(x.display(), x.root(), &attributes))
        return {};
    return QSize(attributes.width, attributes.height);
}

bool setDisplayMode(std::uint16_t width, std::uint16_t height)
{
    XConnection x;
    if (!x)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    // Without RandR no mode can be listed or set, so this returns before asking for the
    // configuration.
    if (!XRRQueryExtension(x.display(), &eventBase, &errorBase))
        return false;
    XErrorTrap trap(x.display());
    XRRScreenConfiguration *config = XRRGetScreenInfo(x.display(), x.root());
    if (!config)
        return false;

    int sizeCount = 0;
    XRRScreenSize *sizes = XRRConfigSizes(config, &sizeCount);
    int wanted = -1;
    // Takes the first listed size whose width and height both match exactly; the loop ends once
    // one is found.
    for (int i = 0; i < sizeCount && wanted < 0; ++i) {
        if (sizes[i].width == width && sizes[i].height == height)
            wanted = i;
    }
    bool changed = false;
    if (wanted >= 0) {
        Rotation rotation = 0;
        XRRConfigCurrentConfiguration(config, &rotation);
        const short rate = XRRConfigCurrentRate(config);
        int rateCount = 0;
        const short *rates = XRRConfigRates(config, wanted, &rateCount);
        bool keepRate = false;
        // Current rate 60 with the new size listing 50 and 60 keeps 60. If the new size lists only
        // 75, the rate-less call is used.
        for (int i = 0; i < rateCount && !keepRate; ++i)
            keepRate = rates[i] == rate;
        const Status status = keepRate
            ? XRRSetScreenConfigAndRate(x.display(), config, x.root(), wanted, rotation, rate,
                                        CurrentTime)
            : XRRSetScreenConfig(x.display(), config, x.root(), wanted, rotation, CurrentTime);
        // Success needs both an RRSetConfigSuccess status and a false sync(), which flushes the
        // request so any error from it shows up.
        changed = status == RRSetConfigSuccess && !trap.sync();
    }
    // Reached on both the found and the not-found path; only a null config returns earlier.
    XRRFreeScreenConfigInfo(config);
    return changed;
}

}  // namespace corvanth::platform
