// The layers of a scene: order of update and draw, lookups, deferred deletion and the routing of
// a press to the topmost control.

#include <gtest/gtest.h>

#include <limits>

#include "support/ObjectsFixture.h"
#include "controls/Control.h"
#include "objects/EventImage.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectManager.h"
#include "variable/SystemVariableManager.h"

namespace {

// Listeners take the point by reference; tests hand them one that lives long enough.
Input::Point& Pt(int x, int y)
{
    static Input::Point point;
    point = Input::Point{x, y};
    return point;
}

using ObjectsTesting::ObjectsFixture;

// Records its updates, draws, finalisation and deletion in a shared log.
class Probe : public Objects::Object {
public:
    Probe(std::string probeName, std::vector<std::string>* log) : log_(log) { name = std::move(probeName); }
    ~Probe() override { log_->push_back("delete " + name); }
    void Update() override
    {
        log_->push_back("update " + name);
        if (onUpdate) onUpdate();
    }
    void Draw() override { log_->push_back("draw " + name); }
    void Finalize() override { log_->push_back("finalize " + name); }
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* log_;
};

class PressProbe : public Controls::Control {
public:
    PressProbe(int w, int h, std::vector<std::string>* log) : w_(w), h_(h), log_(log) {}
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    void OnLeftButtonDown(Input::Point& p) override
    {
        log_->push_back(name + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }

private:
    int w_, h_;
    std::vector<std::string>* log_;
};

TEST(ObjectManager, LayerOrderAndOrderWithinALayer)
{
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    manager.AddObject(new Probe("ui", &log), 20);
    manager.AddObject(new Probe("bg", &log), 0);
    manager.AddObject(new Probe("front", &log), 21);
    manager.AddObject(new Probe("left", &log), 5);
    manager.AddObject(new Probe("left2", &log), 5);
    auto* hidden = new Probe("hidden", &log);
    hidden->visible = 2;  // only exactly 1 is drawn; everything is updated
    manager.AddObject(hidden, 5);
    manager.Update();
    manager.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"update bg", "update left", "update left2", "update hidden", "update ui",
                                             "update front", "draw bg", "draw left", "draw left2", "draw ui",
                                             "draw front"}));
    log.clear();
    manager.DrawLayersBelowUI();
    EXPECT_EQ(log, (std::vector<std::string>{"draw bg", "draw left", "draw left2"}));
}

TEST(ObjectManager, AddRemoveAndLookups)
{
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    auto* a = new Probe("same", &log);
    auto* b = new Probe("same", &log);
    auto* c = new Probe("same", &log);
    manager.AddObject(a, 3);
    manager.AddObject(b, 3);
    manager.AddObject(c, 7);
    EXPECT_EQ(manager.FindObject(3, "same"), b);  // the later one in a layer
    EXPECT_EQ(manager.FindObjectInAllLayers("same"), b);  // the first layer holding one
    EXPECT_EQ(manager.FindObject(22, "same"), nullptr);
    EXPECT_EQ(manager.FindObject(-1, "same"), nullptr);
    EXPECT_EQ(manager.FindObjectInAllLayers("other"), nullptr);

    manager.AddObject(a, 3);  // already there: nothing changes
    a->layer = 99;
    manager.AddObject(a, 3);
    EXPECT_EQ(a->layer, 99);
    std::vector<Objects::Object*> layer3;
    manager.GetLayerObjects(3, layer3);
    EXPECT_EQ(layer3, (std::vector<Objects::Object*>{a, b}));
    manager.AddObject(nullptr, 3);
    manager.AddObject(a, 22);

    manager.RemoveObject(b, 3);
    EXPECT_EQ(manager.FindObject(3, "same"), a);
    delete b;  // removed objects belong to the caller again
    EXPECT_EQ(Objects::ObjectManager::GetLayerIndex("UI"), 20);
    EXPECT_EQ(Objects::ObjectManager::GetLayerIndex("ui"), 22);
    EXPECT_EQ(Objects::ObjectManager::GetLayerIndex(""), 22);
    EXPECT_EQ(Objects::ObjectManager::GetLayerIndex("立ち絵中"), 9);
}

TEST(ObjectManager, DeletionDuringUpdateIsDeferredAndDeletesOnce)
{
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    auto* doomed = new Probe("doomed", &log);
    auto* keeper = new Probe("keeper", &log);
    manager.AddObject(doomed, 4);
    manager.AddObject(keeper, 9);
    doomed->onUpdate = [&] {
        manager.MarkForDelete(doomed);
        manager.MarkForDelete(doomed);  // twice: deleted once
        manager.AddObject(new Probe("late", &log), 9);  // appended during the pass: updated in it
    };
    manager.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"update doomed", "update keeper", "update late", "delete doomed"}));
    EXPECT_EQ(manager.FindObjectInAllLayers("doomed"), nullptr);
    EXPECT_TRUE(manager.PendingDeletions().empty());
}

TEST(ObjectManager, PendingDeletionsNeverDeleteTwiceOrForeignObjects)
{
    std::vector<std::string> log;
    {
        Objects::ObjectManager manager;
        auto* marked = new Probe("marked", &log);
        manager.AddObject(marked, 0);
        manager.MarkForDelete(marked);
        manager.DeleteAllObjects();  // deletes it and forgets the queued pointer
        manager.Update();
        EXPECT_EQ(log, (std::vector<std::string>{"finalize marked", "delete marked"}));

        // A pointer queued on a manager that does not hold the object is dropped, not deleted.
        Objects::ObjectManager other;
        auto* foreign = new Probe("foreign", &log);
        other.AddObject(foreign, 1);
        log.clear();
        manager.MarkForDelete(foreign);
        manager.Update();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(other.FindObject(1, "foreign"), foreign);

        // An object ending its own life is queued where it is held.
        Objects::ObjectManager::MarkForDeleteWhereHeld(foreign);
        EXPECT_TRUE(manager.PendingDeletions().empty());
        ASSERT_EQ(other.PendingDeletions().size(), 1u);
        other.Release();  // finalises and deletes it, and drops the queue
        EXPECT_TRUE(other.PendingDeletions().empty());
        log.clear();
        auto* last = new Probe("last", &log);
        manager.AddObject(last, 2);
    }
    // The destructor releases what is left.
    EXPECT_EQ(log, (std::vector<std::string>{"finalize last", "delete last"}));
}

TEST(ObjectManager, PressGoesToTheTopmostControlOnly)
{
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    auto add = [&](const char* n, int layer, float x, float y, int w, int h) {
        auto* control = new PressProbe(w, h, &log);
        control->name = n;
        control->x = x;
        control->y = y;
        manager.AddObject(control, layer);
        return control;
    };
    add("low", 20, 0, 0, 100, 100);
    add("top", 21, 50, 50, 100, 100)->visible = 0;  // visibility is not looked at
    add("first", 10, 300, 0, 50, 50);
    add("second", 10, 300, 0, 50, 50);
    auto* offset = add("offset", 5, 500.7f, 0, 10, 10);
    offset->offsetX = -0.2f;  // 500.5 truncates to 500
    auto* plain = new Controls::Control();
    plain->width = 1000;
    plain->height = 1000;  // its GetWidth is 0: never chosen
    manager.AddObject(plain, 21);
    Probe* notControl = new Probe("picture", &log);
    manager.AddObject(notControl, 21);

    struct Case {
        int x, y;
        std::string expected;
    };
    for (const Case& c : {Case{60, 60, "top 60,60"}, Case{10, 10, "low 10,10"}, Case{320, 10, "first 320,10"},
                          Case{500, 0, "offset 500,0"}, Case{509, 9, "offset 509,9"}, Case{510, 0, ""},
                          Case{149, 149, "top 149,149"}, Case{150, 150, ""}}) {
        log.clear();
        manager.OnLeftButtonDown(Pt(c.x, c.y));
        EXPECT_EQ(log, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.x << "," << c.y;
    }
}

// Controls at the ends of the int range (a script may place one anywhere): the press still goes
// where the rectangle is, its far edges held at the end of the range, and none is hit by a press
// elsewhere. The old sums wrapped: the control near the end was never hit, one beyond it was hit
// near the other end.
TEST(ObjectManager, ControlsAtTheEndsOfTheIntRangeAreHitWhereTheyStand)
{
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    struct Placed {
        const char* name;
        float x, y, offsetX;
        int w;
    };
    for (const Placed& p : {Placed{"near", 2147483500.0f, 0, 0, 300}, Placed{"beyond", 3.0e9f, 100, 0, 300},
                            Placed{"below", -3.0e9f, 200, 0, 300}, Placed{"anchored", 2147483647.0f, 300, -120.0f, 300}}) {
        auto* control = new PressProbe(p.w, 50, &log);
        control->name = p.name;
        control->x = p.x;
        control->y = p.y;
        control->offsetX = p.offsetX;
        manager.AddObject(control, 20);
    }
    struct Case {
        int x, y;
        std::string expected;
    };
    for (const Case& c : {Case{2147483600, 10, "near 2147483600,10"}, Case{-2147483600, 10, ""},
                          Case{std::numeric_limits<int>::min(), 110, ""}, Case{std::numeric_limits<int>::max(), 110, ""},
                          Case{-2147483000, 210, ""}, Case{2147483600, 310, "anchored 2147483600,310"},
                          Case{500, 10, ""}}) {
        log.clear();
        manager.OnLeftButtonDown(Pt(c.x, c.y));
        EXPECT_EQ(log, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.x << "," << c.y;
    }
}

// A layout child that hears input and records what it hears and the alpha it is drawn with.
class ListeningChild : public Objects::Object, public Input::IMouseListener, public Input::IKeyboardListener {
public:
    ListeningChild(std::string n, std::vector<std::string>* log) : log_(log) { name = std::move(n); }
    void OnLeftButtonDown(Input::Point&) override { log_->push_back("down " + name); }
    void OnLeftButtonUp(Input::Point&) override { log_->push_back("up " + name); }
    void OnMouseMove(Input::Point&) override { log_->push_back("move " + name); }
    void OnWheel(std::int32_t) override { log_->push_back("wheel " + name); }
    void OnKeyDown(int) override { log_->push_back("key " + name); }
    void DrawWithParent(const Objects::Transform*) override
    {
        log_->push_back("draw " + name + " " + std::to_string(alpha));
    }

private:
    std::vector<std::string>* log_;
};

TEST(LayoutObject, ForwardingOrderAlphaAndChildren)
{
    std::vector<std::string> log;
    Objects::LayoutObject layout;
    layout.AddChild("a", new ListeningChild("", &log), "");
    layout.AddChild("c", new ListeningChild("", &log), "");
    layout.AddChild("b", new ListeningChild("", &log), "a");  // inserted after "a"
    layout.AddChild("d", new Probe("", &log), "missing");      // appended; hears nothing
    layout.children[1]->visible = 0;
    layout.children[1]->alpha = 200;
    layout.alpha = 128;
    auto& p = Pt(1, 1);
    layout.OnLeftButtonDown(p);
    layout.OnLeftButtonUp(p);
    layout.OnMouseMove(p);
    layout.OnWheel(120);
    layout.OnKeyDown(28);
    layout.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"down a", "down b", "down c", "up c", "up b", "up a", "move c", "move b",
                                             "move a", "wheel c", "wheel b", "wheel a", "key c", "key b", "key a",
                                             "draw a 128", "draw b 0", "draw c 128"}));
    EXPECT_EQ(layout.FindChild("b"), layout.children[1].get());
    EXPECT_EQ(layout.FindChildContaining(""), layout.children[0].get());
    EXPECT_EQ(layout.FindChildContaining("x"), nullptr);
    layout.Finalize();
    EXPECT_TRUE(layout.children.empty());
}

TEST(EventImage, MarkSeenUnlocksTheGalleryVariable)
{
    Variable::SystemVariableManager variables;
    variables.Add("イベグラ３", 0);
    variables.Add("イベグラ１０", 0);
    for (const char* miss : {"PRO04_2.png", "pro04_2", "pro02_1.png", ""}) Objects::EventImage::MarkSeen(miss);
    EXPECT_EQ(variables.GetValue("イベグラ３"), 0);
    EXPECT_FALSE(variables.Exists("イベグラ１"));  // a row whose variable does not exist adds none
    Objects::EventImage::MarkSeen("pro04_2.png");
    Objects::EventImage::MarkSeen("pro11.png");
    EXPECT_EQ(variables.GetValue("イベグラ３"), 1);
    EXPECT_EQ(variables.GetValue("イベグラ１０"), 1);
}

class ObjectManagerWithSettings : public ObjectsFixture {};

TEST_F(ObjectManagerWithSettings, LayerAnchorsFromThePositionGroup)
{
    settings->position.backgroundLower = {11, 12};
    settings->position.effectFace = {190, 191};
    settings->position.mostfront = {210, 211};
    EXPECT_EQ(Objects::ObjectManager::GetLayerPosition(0), (Objects::LayerPoint{11, 12}));
    EXPECT_EQ(Objects::ObjectManager::GetLayerPosition(19), (Objects::LayerPoint{190, 191}));
    EXPECT_EQ(Objects::ObjectManager::GetLayerPosition(20), (Objects::LayerPoint{0, 0}));
    EXPECT_EQ(Objects::ObjectManager::GetLayerPosition(21), (Objects::LayerPoint{210, 211}));
    EXPECT_EQ(Objects::ObjectManager::GetLayerPosition(22), (Objects::LayerPoint{0, 0}));
}

// Objects that fade out to leave, as characters and pictures do; another kind of them beside.
struct Leaver : Probe {
    using Probe::Probe;
    bool Leaving() const override { return leaving; }
    bool leaving = true;
};
struct OtherLeaver : Probe {
    using Probe::Probe;
    bool Leaving() const override { return true; }
};

// A layer keeps MaxLeavingPerLayer objects of a kind leaving together; beyond it the oldest go at
// once, logged once until the layer is within the bound again.
TEST_F(ObjectManagerWithSettings, LeavingObjectsOfALayerStopAtTheBoundTheOldestGoing)
{
    const int bound = static_cast<int>(Objects::ObjectManager::MaxLeavingPerLayer);
    const std::string bit = "layer 5: " + std::to_string(bound) + " objects fade out to leave it already; the oldest ";
    std::vector<std::string> log;
    Objects::ObjectManager manager;
    int made = 0;
    auto leave = [&](int layer, bool leaving = true) {
        auto* object = new Leaver("l" + std::to_string(made++), &log);
        object->leaving = leaving;
        manager.AddObject(object, layer);
    };
    auto names = [&](int layer) {
        std::vector<Objects::Object*> objects;
        manager.GetLayerObjects(layer, objects);
        std::vector<std::string> out;
        for (auto* o : objects) out.push_back(o->name);
        return out;
    };
    leave(5, false);                                          // l0 stands
    for (int i = 0; i < bound; ++i) leave(5);                 // l1 .. l4 leave
    manager.AddObject(new OtherLeaver("other", &log), 5);    // another kind, leaving
    for (int i = 0; i < bound + 2; ++i) leave(6);             // another layer
    manager.BoundLeaving<Leaver>(5);
    EXPECT_TRUE(log.empty()) << "at the bound: nothing goes";
    EXPECT_EQ(LogCount(bit + "1 went at once"), 0);

    leave(5);  // l11: one beyond
    manager.BoundLeaving<Leaver>(5);
    EXPECT_EQ(log, std::vector<std::string>{"delete l1"}) << "the oldest leaving one";
    EXPECT_EQ(names(5), (std::vector<std::string>{"l0", "l2", "l3", "l4", "other", "l11"}));
    EXPECT_EQ(LogCount(bit + "1 went at once"), 1);
    EXPECT_EQ(names(6).size(), static_cast<std::size_t>(bound + 2)) << "each layer on its own";

    leave(5);
    leave(5);
    manager.BoundLeaving<Leaver>(5);
    EXPECT_EQ(log, (std::vector<std::string>{"delete l1", "delete l2", "delete l3"}));
    EXPECT_EQ(LogCount(bit + "2 went at once"), 0) << "logged once while it keeps biting";

    manager.BoundLeaving<Leaver>(5);  // within the bound again
    leave(5);
    manager.BoundLeaving<Leaver>(5);
    EXPECT_EQ(log.back(), "delete l4");
    EXPECT_EQ(LogCount(bit + "1 went at once"), 2);
}

TEST_F(ObjectManagerWithSettings, EventPicturesFadeOutAndLeave)
{
    WriteSolidPng("Texture/Event/pro03.png", 16, 16, 0xFF00FF00u);
    Objects::ObjectManager manager;
    auto* old = new Objects::EventImage();
    old->Load(EnginePath("Texture/Event/pro03.png"));
    ASSERT_NE(old->board, nullptr);
    EXPECT_EQ(old->board->vertex->width, 1024);  // the picture's quad covers the screen
    old->fadeState = Objects::EventImageFadingIn;
    manager.AddObject(old, 15);
    for (int i = 1; i < 16; ++i) manager.Update();
    EXPECT_EQ(old->BoardAlpha(), 240);
    EXPECT_EQ(old->fadeState, Objects::EventImageFadingIn);
    manager.Update();  // the 16th step reaches 255
    EXPECT_EQ(old->BoardAlpha(), 255);
    EXPECT_EQ(old->fadeState, Objects::EventImageNoFade);

    manager.FadeOutEventImages(15);
    EXPECT_EQ(old->fadeState, Objects::EventImageFadingOutDelete);
    for (int i = 1; i < 16; ++i) manager.Update();
    EXPECT_EQ(old->BoardAlpha(), 15);
    manager.Update();
    EXPECT_EQ(manager.FindObject(15, ""), nullptr);  // deleted at alpha 0
}

}  // namespace
