// One frame of the world view: every sprite steps, the dead are removed, and
// the ones in view are drawn in depth order into the 800 x 600 back buffer.
#include "DXSurface.h"
#include "LightPictures.h"
#include "TBackgroundSprite.h"
#include "TDXImageList.h"
#include "TDXSpriteEngine.h"
#include "TImageSprite.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Pictures like the character sheets: 15 x 8 frames of 95 x 95, each a
// figure on a black (transparent) ground.
QImage characterSheet()
{
    QImage sheet(95 * 15, 95 * 8, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 120; ++i) {
        const QRect cell((i % 15) * 95, (i / 15) * 95, 95, 95);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80 + i % 100, 60 + (i * 7) % 150, 90));
        p.drawEllipse(cell.adjusted(25, 10 + i % 5, -25, -10));
        p.setBrush(QColor(200, 170, 140));
        p.drawEllipse(QRect(cell.x() + 37, cell.y() + 5, 21, 21));
    }
    return sheet;
}

// A walker: animated, drifting, and re-sorted every tick by the depth rule.
class Walker : public TImageSprite
{
public:
    Walker(TDXSpriteEngine &engine, double dx) : TImageSprite(engine), m_dx(dx) {}

protected:
    void DoMove(double moveCount) override
    {
        TImageSprite::DoMove(moveCount);
        X += m_dx;
        if (++m_ticks % 40 == 0)
            m_dx = -m_dx;
        Z = static_cast<int>(Y + 1000 - X);
    }

private:
    double m_dx;
    int m_ticks = 0;
};

// A footprint: lives 61 ticks, then marks itself dead.
class Footprint : public TImageSprite
{
public:
    using TImageSprite::TImageSprite;

protected:
    void DoMove(double moveCount) override
    {
        TImageSprite::DoMove(moveCount);
        if (AnimPos > 3)
            Dead = true;
    }
};

struct World {
    DXSurface surface;
    TDXImageList images;
    TDXSpriteEngine engine{&surface};
    ImageEntry *sheet = nullptr;

    World(int total, int inView, bool ground)
    {
        sheet = &images.add(QStringLiteral("r2k121"));
        sheet->setPicture(characterSheet());
        sheet->setPatternSize(95, 95);
        sheet->image(); // keyed once, as loading does

        if (ground) {
            ImageEntry &tile = images.add(QStringLiteral("11000"));
            QImage picture(256, 256, QImage::Format_RGB32);
            picture.fill(QColor(70, 90, 50));
            tile.setPicture(picture);
            auto *back = engine.create<TBackgroundSprite>();
            back->setImage(&tile);
            back->setMapSize(1, 1);
            back->Z = -99999900;
        }

        // Camera on world (0, 0): the view is world x -400..400, y -300..300.
        engine.setOffset(400, 300);
        for (int i = 0; i < total; ++i) {
            auto *w = engine.create<Walker>(i % 2 ? 0.25 : -0.25);
            w->setImage(sheet);
            w->AnimStart = (i % 8) * 15 + 1;
            w->AnimCount = 4;
            w->AnimLooped = true;
            w->AnimSpeed = 0.1;
            w->AnimPos = (i % 40) * 0.1;
            if (i < inView) {
                // Spread over the view, well inside so drifting keeps them there.
                w->X = -380 + (i * 37) % 660;
                w->Y = -280 + (i * 53) % 460;
            } else {
                // Far out in the world, as the rest of the tables are.
                w->X = 3000 + (i * 97) % 15000;
                w->Y = -9000 + (i * 61) % 18000;
            }
        }
    }

    void frame(int tick)
    {
        auto *foot = engine.create<Footprint>();
        foot->setImage(sheet);
        foot->AnimCount = 5;
        foot->AnimSpeed = 0.05;
        foot->X = -200 + tick % 400;
        foot->Y = 100;
        foot->Z = -1000;

        engine.Move(1);
        engine.Dead();
        surface.fill();
        engine.Draw();
        surface.end();
    }
};

void runFrames(benchmark::State &state, bool ground)
{
    const int total = static_cast<int>(state.range(0));
    const int inView = static_cast<int>(state.range(1));
    World world(total, inView, ground);
    int tick = 0;
    for (int i = 0; i < 70; ++i) // footprints reach their steady number
        world.frame(tick++);
    for (auto _ : state)
        world.frame(tick++);
    state.counters["sprites"] = world.engine.count();
    int shown = 0;
    for (TSprite *s : world.engine.sprites())
        shown += s->X + 400 + 95 > 0 && s->X + 400 < 800 && s->Y + 300 + 95 > 0 && s->Y + 300 < 600;
    state.counters["in_view"] = shown;
}

void BM_SpriteFrame(benchmark::State &state)
{
    runFrames(state, false);
}

void BM_SpriteFrameWithGround(benchmark::State &state)
{
    runFrames(state, true);
}

// The three light overlays at their worst: all drawn, each scaled by 4 over
// the whole view with a tint.
void BM_LightOverlays(benchmark::State &state)
{
    DXSurface surface;
    TDXImageList images;
    dx::addBuiltInLights(images);
    const ImageEntry &light1 = images.find(QStringLiteral("Light1"));
    const ImageEntry &light2 = images.find(QStringLiteral("Light2"));
    const ImageEntry &light3 = images.find(QStringLiteral("Light3"));
    for (auto _ : state) {
        DrawEffect effect;
        effect.scale = 4;
        effect.blend = BlendMode::Additive;
        effect.tint = QColor(200, 0, 0);
        effect.alpha = 100;
        surface.drawFrame(light3, 0, QPointF(300, 225), effect);
        effect.tint = QColor(80, 80, 80);
        effect.alpha = 255;
        surface.drawFrame(light2, 0, QPointF(300, 225), effect);
        effect.blend = BlendMode::Multiply;
        effect.tint = QColor(120, 135, 120);
        surface.drawFrame(light1, 0, QPointF(300, 225), effect);
        surface.end();
    }
}

} // namespace

BENCHMARK(BM_LightOverlays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteFrame)->Args({2000, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteFrameWithGround)->Args({2000, 300})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
