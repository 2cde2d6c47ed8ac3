/*
 * Covers four small utilities. Singleton publishes the live instance of each derived class.
 * Delegate calls a bound member function on a target, passing the sender. IncrementCalculator
 * gives the value of an easing curve at a step. The layer table maps layer names to indices.
 */
#include <gtest/gtest.h>

#include <memory>

#include "utility/Delegate.h"
#include "utility/IncrementCalculator.h"
#include "utility/SharedConstants.h"
#include "utility/Singleton.h"

namespace {

class ManagerA : public Utility::Singleton<ManagerA> {};
class ManagerB : public Utility::Singleton<ManagerB> {};

TEST(Singleton, PublishedBetweenConstructionAndDestruction)
{
    // No instance is published before construction or after destruction, and a new object takes
    // the slot again.
    EXPECT_EQ(ManagerA::GetInstance(), nullptr);
    auto a = std::make_unique<ManagerA>();
    EXPECT_EQ(ManagerA::GetInstance(), a.get());
    EXPECT_EQ(ManagerB::GetInstance(), nullptr) << "each class has its own instance";
    a.reset();
    EXPECT_EQ(ManagerA::GetInstance(), nullptr);
    auto again = std::make_unique<ManagerA>();
    EXPECT_EQ(ManagerA::GetInstance(), again.get());
}

struct Sender {};
struct Target {
    int calls = 0;
    Sender* last = nullptr;
    virtual ~Target() = default;
    virtual void OnClick(Sender* s) { ++calls; last = s; }
};
struct DerivedTarget : Target {
    int derivedCalls = 0;
    // Overrides without calling the base, so the test can tell which body ran.
    void OnClick(Sender*) override { ++derivedCalls; }
};

TEST(Delegate, CallsTheBoundMemberWithTheSender)
{
    Target t;
    Sender s;
    std::unique_ptr<Utility::DelegateBase<Sender>> d =
        std::make_unique<Utility::Delegate<Target, Sender>>(&t, &Target::OnClick);
    d->Invoke(&s);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.last, &s);
}

TEST(Delegate, VirtualMembersAreCalledVirtually)
{
    DerivedTarget t;
    // The delegate is bound through &Target::OnClick but called on a DerivedTarget: the
    // member-pointer call dispatches virtually, so only derivedCalls changes.
    Utility::Delegate<Target, Sender> d(&t, &Target::OnClick);
    d.Invoke(nullptr);
    EXPECT_EQ(t.derivedCalls, 1);
    EXPECT_EQ(t.calls, 0);
}

TEST(Delegate, MissingTargetOrMemberIgnoresTheEvent)
{
    Target t;
    // With a null member or a null target, Invoke does nothing.
    Utility::Delegate<Target, Sender>(&t, nullptr).Invoke(nullptr);
    Utility::Delegate<Target, Sender>(nullptr, &Target::OnClick).Invoke(nullptr);
    EXPECT_EQ(t.calls, 0);
}

struct EasingCase {
    int curve;
    float total;
    int steps;
    int t;
    float expected;
};

TEST(IncrementCalculator, CurvesAtTheirPoints)
{
    // Curve 0 is linear and keeps going past the last step (110 at step 11). Curve 1 is quadratic
    // (100 × (5/10)² = 25). Curve 2 reaches the total at the last step. A step below zero, and the
    // unknown curve 7, give 0.
    const EasingCase cases[] = {
        {0, 100, 10, 1, 10},   {0, 100, 10, 10, 100},   {0, 100, 10, 11, 110},
        {1, 100, 10, 1, 1},    {1, 100, 10, 5, 25},     {1, 100, 10, 10, 100},
        {2, 296, 30, 0, 0},    {2, 296, 30, 30, 296},   {0, -50, 5, 1, -10},
        {0, -50, 5, 5, -50},   {0, 100, 10, -3, 0},     {1, 100, 10, 0, 0},
        {2, 100, 10, -1, 0},   {7, 100, 10, 5, 0},
    };
    for (const EasingCase& c : cases) {
        Utility::IncrementCalculator calc;
        calc.Init(c.curve, c.total, c.steps);
        EXPECT_FLOAT_EQ(calc.Value(c.t), c.expected)
            << "curve " << c.curve << " total " << c.total << " steps " << c.steps << " t " << c.t;
    }
}

TEST(IncrementCalculator, EaseOutTurnsBackPastTheEnd)
{
    Utility::IncrementCalculator calc;
    calc.Init(2, 296.0f, 30);
    // Curve 2 turns back after its last step, so step 31 is just below 296, and the int cast
    // truncates 295.67 to 295.
    EXPECT_NEAR(calc.Value(31), 295.67f, 0.01f);
    EXPECT_EQ(static_cast<int>(calc.Value(31)), 295);
}

TEST(LayerTable, LookupIsExactAndInTableOrder)
{
    // Lookup compares the exact text: a trailing space, lower case, a half-width digit in place of
    // a full-width one, and a mere prefix all miss. A miss returns 22.
    const std::pair<const char*, int> cases[] = {
        {"背景下", 0}, {"最前面", 21}, {"UI", 20}, {"立ち絵１", 10}, {"エフェクトフェイス", 19},
        {"", 22}, {"UI ", 22}, {"ui", 22}, {"立ち絵1", 22}, {"背景", 22},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(FindLayerIndex(name), index) << name;
    // Each entry's index equals its position, so an index found by name can also be used to index
    // the table.
    for (int i = 0; i < LayerCount; ++i) EXPECT_EQ(LayerTable[i].index, i);
}

}  // namespace
