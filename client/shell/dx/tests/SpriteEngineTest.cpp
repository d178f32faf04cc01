/*
 * Checks the sprite engine by driving Probe sprites, which log each step, hit and draw into a
 * journal owned by the fixture, and then comparing that journal or the rendered surface. The
 * fixture runs a frame as Move, then Dead, then Draw, the order the frame loop uses, so a sprite
 * marked dead during its step never reaches that frame's draw. Other tests cover draw order by Z,
 * camera offset and culling, collision order and pixel checks, animation stepping, and sprites
 * deleted or created while a pass runs, with SpriteRef showing whether a sprite still exists.
 */
#include "DXSurface.h"
#include "SpriteCollision.h"
#include "TBackgroundSprite.h"
#include "TDXImageList.h"
#include "TDXSpriteEngine.h"
#include "TImageSprite.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A sprite that writes what happens to it into a shared journal and runs an
// optional action from its step or collision handler.
class Probe : public TImageSprite
{
public:
    // Every probe is 10 x 10, so a probe at (100, 100) covers x and y from 100 up to but not
    // including 110; the collision and culling numbers below rely on this size.
    Probe(TDXSpriteEngine &engine, std::vector<QString> &journal, QString name)
        : TImageSprite(engine), m_journal(journal), m_name(std::move(name))
    {
        Width = 10;
        Height = 10;
    }

    // Both actions are optional: onMove runs after the move is journalled and onCollision after
    // the hit is journalled, and the collision action may set its bool to end the pass.
    std::function<void(Probe &)> onMove;
    std::function<void(Probe &, TSprite *, bool &)> onCollision;
    const QString &name() const { return m_name; }

protected:
    // The base step runs first, so the journal line and the action see the sprite after its own
    // movement and animation for this tick.
    void DoMove(double moveCount) override
    {
        TImageSprite::DoMove(moveCount);
        m_journal.push_back(QStringLiteral("move ") + m_name);
        // A copy: the action may delete this sprite, and with it onMove.
        if (auto action = onMove)
            action(*this);
    }
    void DoCollision(TSprite *other, bool &done) override
    {
        // The journal records the other sprite's name, so tests can assert which sprites were hit
        // and in what order.
        m_journal.push_back(QStringLiteral("hit ") + static_cast<Probe *>(other)->m_name);
        if (auto action = onCollision)
            action(*this, other, done);
    }
    void DoDraw(DXSurface &surface, QPointF at) override
    {
        // The logged position is the screen position after the engine's offset: world (1000, 2000)
        // with offset (-600, -1700) logs 400,300.
        m_journal.push_back(QStringLiteral("draw %1 %2,%3").arg(m_name).arg(at.x()).arg(at.y()));
        TImageSprite::DoDraw(surface, at);
    }

private:
    std::vector<QString> &m_journal;
    QString m_name;
};

class DxSpriteEngine : public ::testing::Test
{
protected:
    // The engine creates and owns the probe; Z defaults to 0, so unless a test sets it, sprites
    // differ only by creation order.
    Probe *probe(const QString &name, double x = 0, double y = 0, int z = 0)
    {
        auto *p = engine.create<Probe>(journal, name);
        p->X = x;
        p->Y = y;
        p->Z = z;
        return p;
    }
    // Keeps only the second space-separated word of each draw line, so "draw a 0,0" yields "a",
    // giving the draw order by name.
    std::vector<QString> drawn()
    {
        std::vector<QString> out;
        for (const QString &line : journal)
            if (line.startsWith(QLatin1String("draw ")))
                out.push_back(line.section(QLatin1Char(' '), 1, 1));
        return out;
    }
    // One frame as the frame loop runs it.
    void frame()
    {
        // Move must come before Dead and Dead before Draw: a sprite that sets Dead in its step is
        // removed by Dead and so is not drawn in the same frame.
        engine.Move(1);
        engine.Dead();
        engine.Draw(surface);
    }

    DXSurface surface;
    // The engine keeps a pointer to surface, which is declared first and so is built before the
    // engine and outlives it.
    TDXSpriteEngine engine{&surface};
    std::vector<QString> journal;
};

TEST_F(DxSpriteEngine, SpriteMarkedDeadInItsStepIsGoneBeforeThatFramesDraw)
{
    Probe *footprint = probe(QStringLiteral("footprint"));
    probe(QStringLiteral("ground"));
    SpriteRef<Probe> ref(footprint);
    // Setting Dead only marks the sprite; the Dead call inside frame deletes it, as the cleared
    // ref and the count of 1 show.
    footprint->onMove = [](Probe &self) { self.Dead = true; };

    frame();

    EXPECT_EQ(drawn(), std::vector<QString>{QStringLiteral("ground")});
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.count(), 1);
}

TEST_F(DxSpriteEngine, DrawsInAscendingZWithCreationOrderAmongEqualZ)
{
    Probe *a = probe(QStringLiteral("a"), 0, 0, 5);
    // Extreme Z values on both sides check ordering across the whole range, while a, c and e share
    // Z 5 and must keep creation order.
    probe(QStringLiteral("b"), 0, 0, -99999999);
    probe(QStringLiteral("c"), 0, 0, 5);
    probe(QStringLiteral("d"), 0, 0, 99999999);
    probe(QStringLiteral("e"), 0, 0, 5);

    engine.Draw(surface);
    EXPECT_EQ(drawn(), (std::vector<QString>{"b", "a", "c", "e", "d"}));

    // Depth changes every tick; the next draw follows it.
    journal.clear();
    // Z is read again at each Draw, so raising a to 6 moves it after the Z 5 sprites with no other
    // call.
    a->Z = 6;
    engine.Draw(surface);
    EXPECT_EQ(drawn(), (std::vector<QString>{"b", "c", "e", "a", "d"}));
}

TEST_F(DxSpriteEngine, CameraOffsetPlacesAndCullsSprites)
{
    // Screen position is world plus offset, so world (1000, 2000) lands at (400, 300), the middle
    // of an 800 x 600 view.
    engine.setOffset(400 - 1000, 300 - 2000); // camera on world (1000, 2000)
    probe(QStringLiteral("centre"), 1000, 2000);
    probe(QStringLiteral("left-edge"), 595.5, 2000);   // drawn from -4.5: partly in view
    probe(QStringLiteral("far-left"), 589, 2000);      // ends at x = -1
    probe(QStringLiteral("below"), 1000, 2300);        // starts at y = 600
    probe(QStringLiteral("bottom-right"), 1399, 2299); // its corner pixel at (799, 599)
    Probe *hidden = probe(QStringLiteral("hidden"), 1000, 2000);
    // An invisible sprite is skipped even though it sits in the middle of the view.
    hidden->Visible = false;

    engine.Draw(surface);

    // far-left covers -11 to -1 and below starts on row 600, so both are culled, while one pixel
    // in view is enough for bottom-right.
    EXPECT_EQ(drawn(), (std::vector<QString>{"centre", "left-edge", "bottom-right"}));
    EXPECT_EQ(journal.front(), QStringLiteral("draw centre 400,300"));
}

TEST_F(DxSpriteEngine, DrawnFramePixelsLandAtTheScreenPosition)
{
    TDXImageList images;
    // Four 8 x 8 frames in a row, frame i coloured (i + 1, 10 * (i + 1), 100), so a pixel names
    // its frame.
    ImageEntry &entry = images.add(QStringLiteral("r4100000"));
    entry.setPicture(testpic::framedPicture(8, 8, 4, 1));
    entry.setPatternSize(8, 8);

    auto *sprite = engine.create<TImageSprite>();
    sprite->setImage(&entry);
    sprite->X = 110.7;
    sprite->Y = 50.2;
    sprite->AnimStart = 1;
    sprite->AnimPos = 1.9; // frame 1 + Trunc(1.9) = 2
    // Screen position is (110.7 - 100, 50.2 - 40) = (10.7, 10.2), drawn at whole pixel (10, 10),
    // so the frame fills 10 to 17 on both axes.
    engine.setOffset(-100, -40);
    surface.fill();
    engine.Draw(surface);

    const QImage &image = surface.image();
    // Colour (3, 30, 100) is frame 2, confirming AnimStart plus the truncated AnimPos.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(3, 30, 100));
    EXPECT_EQ(QColor(image.pixel(17, 17)), QColor(3, 30, 100));
    EXPECT_EQ(QColor(image.pixel(9, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(18, 17)), QColor(Qt::black));
    // setImage takes the width from the pattern size, 8, not from the whole 32-pixel picture.
    EXPECT_EQ(sprite->Width, 8);
}

TEST_F(DxSpriteEngine, CollisionPassRunsInCreationOrderNotDrawOrder)
{
    Probe *player = probe(QStringLiteral("player"), 100, 100, 0);
    probe(QStringLiteral("wall"), 105, 105, 50);
    probe(QStringLiteral("far"), 300, 300, -5);
    // tree covers 95 to 104, reaching into player's 100 to 109.
    probe(QStringLiteral("tree"), 95, 95, -50);
    Probe *ghost = probe(QStringLiteral("ghost"), 100, 100, 0);
    // A sprite with Collisioned off is not reported, even on exactly the same square.
    ghost->Collisioned = false;
    probe(QStringLiteral("edge"), 110, 100, 0); // shares only an edge
    // zombie starts at 109.5, before player's edge at 110, so it overlaps by half a pixel.
    probe(QStringLiteral("zombie"), 109.5, 109.5, 10);

    // Collision walks sprites in creation order, skips the caller and returns how many it hit:
    // wall, tree and zombie, while far lies out of reach.
    const int touched = player->Collision();

    EXPECT_EQ(touched, 3);
    EXPECT_EQ(journal, (std::vector<QString>{"hit wall", "hit tree", "hit zombie"}));
}

TEST_F(DxSpriteEngine, CollisionHandlerCanEndThePass)
{
    Probe *cursor = probe(QStringLiteral("cursor"));
    probe(QStringLiteral("a"));
    probe(QStringLiteral("b"));
    // Setting done in the first handler stops the pass, so b is never tested and the count is 1.
    cursor->onCollision = [](Probe &, TSprite *, bool &done) { done = true; };
    EXPECT_EQ(cursor->Collision(), 1);
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("hit a")});
}

struct PixelCase {
    const char *what;
    // checkA and checkB are the two sprites' PixelCheck flags; touch is the answer expected from
    // both spritesTouch and Collision.
    bool checkA;
    bool checkB;
    QPointF positionB;
    bool touch;
};

class DxPixelCheck : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(DxPixelCheck, ComparesDrawnPixelsWhenEitherSideAsks)
{
    const PixelCase &c = GetParam();
    TDXImageList images;
    // Both pictures: 20 x 20, black (transparent) but for a block.
    ImageEntry &left = images.add(QStringLiteral("left"));
    left.setPicture(testpic::withBlock(20, QRect(0, 0, 5, 20)));
    ImageEntry &right = images.add(QStringLiteral("right"));
    right.setPicture(testpic::withBlock(20, QRect(15, 0, 5, 20)));

    // No surface is needed, since nothing is drawn.
    TDXSpriteEngine engine;
    auto *a = engine.create<TImageSprite>();
    a->setImage(&right); // opaque columns 15..19
    a->PixelCheck = c.checkA;
    auto *b = engine.create<TImageSprite>();
    b->setImage(&left); // opaque columns 0..4
    // b's block covers its own columns 0 to 4 shifted by positionB.x: at {10, 0} that is 10 to 14,
    // short of a's 15 to 19; at {19, 5} it is 19 to 23, sharing column 19 in rows 5 to 19; 19.6 is
    // taken as 19.
    b->X = c.positionB.x();
    b->Y = c.positionB.y();
    b->PixelCheck = c.checkB;

    // Pixels are compared when either sprite asks; otherwise overlapping rectangles are enough, as
    // the first three cases show.
    EXPECT_EQ(dx::spritesTouch(*a, *b), c.touch) << c.what;
    EXPECT_EQ(a->Collision(), c.touch ? 1 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
        Cases, DxPixelCheck,
        ::testing::Values(
                PixelCase{"rectangles overlap, blocks apart, no check", false, false, {10, 0}, true},
                PixelCase{"rectangles overlap, blocks apart, own check", true, false, {10, 0}, false},
                PixelCase{"rectangles overlap, blocks apart, other's check", false, true, {10, 0}, false},
                PixelCase{"blocks share one column", true, true, {19, 5}, true},
                PixelCase{"blocks side by side", true, true, {20, 0}, false},
                PixelCase{"rectangles apart", false, false, {20, 0}, false},
                PixelCase{"fractional position is rounded down", true, false, {19.6, 0}, true}));

// advanceAnimation adds speed to pos: looped animations wrap modulo count (3.9 + 0.2 = 4.1 becomes
// 0.1), unlooped ones stop on the first or last frame with speed set to 0, and a count of 0 puts
// pos back to 0.
TEST(DxAnimationStep, FollowsLoopAndEndRules)
{
    struct Case {
        double pos, speed;
        int count;
        bool looped;
        double wantPos, wantSpeed;
    };
    const Case cases[] = {
            {3.9, 0.2, 4, true, 0.1, 0.2},    // wraps round
            {0.1, -0.2, 4, true, 3.9, -0.2},  // wraps round backwards
            {2.0, 0.5, 0, true, 0.0, 0.5},    // looped without frames stays on 0
            {2.9, 0.2, 4, false, 3.1, 0.2},   // still running
            {3.9, 0.2, 4, false, 3.0, 0.0},   // stops on the last frame
            {0.1, -0.2, 4, false, 0.0, 0.0},  // stops on the first frame
            {6.0, 0.0, 0, false, 0.0, 0.0},   // the cursor: no frames, back to 0
    };
    for (const Case &c : cases) {
        double pos = c.pos;
        double speed = c.speed;
        dx::advanceAnimation(pos, speed, c.count, c.looped, 1.0);
        // A tolerance is needed because sums such as 3.9 + 0.2 are not exact in double.
        EXPECT_NEAR(pos, c.wantPos, 1e-9) << c.pos << " " << c.speed << " " << c.count;
        EXPECT_EQ(speed, c.wantSpeed) << c.pos << " " << c.speed << " " << c.count;
    }
}

TEST_F(DxSpriteEngine, OwnerDeletingASpriteLeavesTheEngineClean)
{
    Probe *a = probe(QStringLiteral("a"));
    Probe *b = probe(QStringLiteral("b"));
    probe(QStringLiteral("c"));
    SpriteRef<Probe> ref(b);
    // Deleting a sprite directly takes it out of the engine at once, without a Dead call, and
    // clears the ref.
    delete b;
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.count(), 2);
    frame();
    EXPECT_EQ(drawn(), (std::vector<QString>{"a", "c"}));
    // a still hits c, since both sit at (0, 0).
    EXPECT_EQ(a->Collision(), 1);
}

TEST_F(DxSpriteEngine, DeletionsInsidePassesAreSafe)
{
    Probe *killer = probe(QStringLiteral("killer"));
    Probe *victim = probe(QStringLiteral("victim"));
    Probe *suicide = probe(QStringLiteral("suicide"));
    probe(QStringLiteral("last"));
    SpriteRef<Probe> victimRef(victim);
    SpriteRef<Probe> suicideRef(suicide);
    // An owner tears down a later sprite from inside a step, and a sprite
    // deletes itself from its own step.
    killer->onMove = [&victimRef](Probe &) { delete victimRef.get(); };
    suicide->onMove = [](Probe &self) { delete &self; };

    // killer deletes victim before victim's turn, so victim never moves; suicide deletes itself
    // after journalling, and the pass still goes on to last.
    engine.Move(1);

    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(suicideRef);
    EXPECT_EQ(journal, (std::vector<QString>{"move killer", "move suicide", "move last"}));
    // Only killer and last remain.
    EXPECT_EQ(engine.count(), 2);
}

TEST_F(DxSpriteEngine, SpriteDeletingItselfInItsCollisionHandlerEndsThePass)
{
    Probe *cursor = probe(QStringLiteral("cursor"));
    probe(QStringLiteral("a"));
    probe(QStringLiteral("b"));
    cursor->onCollision = [](Probe &self, TSprite *, bool &) { delete &self; };
    // Deleting itself inside the handler ends the pass after the first hit, leaving a and b in the
    // engine.
    EXPECT_EQ(cursor->Collision(), 1);
    EXPECT_EQ(engine.count(), 2);
}

TEST_F(DxSpriteEngine, SpritesCreatedDuringAPassJoinTheNextOne)
{
    Probe *spawner = probe(QStringLiteral("spawner"));
    // The child is created mid-pass and is not stepped until the next Move; clearing onMove from
    // inside the action works because DoMove runs a copy.
    spawner->onMove = [this](Probe &self) {
        probe(QStringLiteral("child"));
        self.onMove = nullptr;
    };
    engine.Move(1);
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("move spawner")});
    journal.clear();
    engine.Move(1);
    EXPECT_EQ(journal, (std::vector<QString>{"move spawner", "move child"}));
}

TEST_F(DxSpriteEngine, DeadSpritesTakeNoFurtherPart)
{
    Probe *a = probe(QStringLiteral("a"));
    Probe *b = probe(QStringLiteral("b"));
    // deleteLater marks b dead without deleting it: b takes no part in moving, collision or
    // drawing, yet a ref to it stays live until Dead deletes it.
    b->deleteLater();
    engine.Move(1);
    EXPECT_EQ(a->Collision(), 0);
    engine.Draw(surface);
    EXPECT_EQ(journal, (std::vector<QString>{"move a", "draw a 0,0"}));
    SpriteRef<Probe> ref(b);
    engine.Dead();
    EXPECT_FALSE(ref);
}

TEST(DxSpriteEngineLifetime, EngineDeletesItsSpritesAndClearsRefs)
{
    SpriteRef<TImageSprite> ref;
    {
        TDXSpriteEngine engine;
        // Leaving the scope destroys the engine, which deletes both sprites and clears the ref.
        ref = engine.create<TImageSprite>();
        engine.create<TBackgroundSprite>();
        EXPECT_TRUE(ref);
        EXPECT_EQ(engine.count(), 2);
    }
    EXPECT_FALSE(ref);
}

TEST(DxBackgroundSprite, OnePictureTiledCoversTheWholeView)
{
    TDXImageList images;
    ImageEntry &ground = images.add(QStringLiteral("11000"));
    ground.setPicture(testpic::solid(256, 256, QColor(20, 120, 30)));
    DXSurface surface;
    TDXSpriteEngine engine(&surface);
    auto *back = engine.create<TBackgroundSprite>();
    back->setImage(&ground);
    back->setMapSize(1, 1);
    back->Z = -99999900;
    // With Tile on, the single 256 x 256 tile repeats to cover every corner of the 800 x 600 view
    // even at a negative, fractional offset.
    engine.setOffset(-12345.5, 6789.25);

    surface.fill();
    // Draw with no argument uses the surface given to the engine's constructor.
    engine.Draw();
    const QImage &image = surface.image();
    for (const QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(400, 300)})
        EXPECT_EQ(QColor(image.pixel(p)), QColor(20, 120, 30)) << p.x() << "," << p.y();

    // Without tiling only the map itself is drawn.
    back->Tile = false;
    // Without tiling, offset (100, 100) puts the map at 100 to 355, so pixels 99 and 356 stay
    // black.
    engine.setOffset(100, 100);
    surface.fill();
    engine.Draw();
    EXPECT_EQ(QColor(surface.image().pixel(99, 99)), QColor(Qt::black));
    EXPECT_EQ(QColor(surface.image().pixel(100, 100)), QColor(20, 120, 30));
    EXPECT_EQ(QColor(surface.image().pixel(356, 356)), QColor(Qt::black));
    // A background sprite starts with Collisioned off.
    EXPECT_FALSE(back->Collisioned);
}

} // namespace
