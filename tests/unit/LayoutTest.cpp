// Layouts without GL: variables and expressions, value notations, timelines,
// condition blocks, touch handling and animation switching.
#include "engine/core/Input.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/LayoutFromXML.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tolva;

namespace {

// Loads a layout from text held in the test.
struct Loaded {
    // The parse result is kept in ok instead of being asserted here, because some tests expect a
    // broken document and then look at what was read before the fault.
    explicit Loaded(const std::string &xml) : layout(nullptr, nullptr)
    {
        StringDyn text(xml.c_str());
        ok = LayoutFromXML::LoadText(&layout, text);
    }
    std::string Var(const char *name) const { return layout.GetVariable(name).CStr(); }
    // Steps the layout by dt with an optional touch in layout coordinates.
    void Step(float dt, float x = 0, float y = 0, bool down = false)
    {
        // Coordinates are left, top, right, bottom, and Update takes the touch as a fraction of
        // that rectangle. With 0,0,480,320 a touch at x 120 becomes 120 / 480 = 0.25. The
        // rectangle must have a width and a height, or this divides by zero.
        const float *c = layout.Coordinates();
        layout.Update(dt, (x - c[0]) / (c[2] - c[0]), (y - c[1]) / (c[3] - c[1]), down);
    }
    const Layout_Values &Shown(const char *item) const
    {
        // Neither pointer is checked: the current animation is null until an update has carried
        // out a PlayAnimation, and the item must be one that the animation contains. Call
        // PlayAnimation and Step before this.
        return layout.CurrentAnimation()->FindItem(item)->values;
    }
    Layout layout;
    bool ok = false;
};

// Runs one expression on x in a fresh layout and returns the stored text. A null start leaves x
// undefined, which is not the same as giving it a value. The start goes through SetVariable as
// well, so it is read by the same rules as the expression.
std::string Apply(const char *start, const char *expression)
{
    Layout layout(nullptr, nullptr);
    if (start != nullptr) {
        layout.SetVariable("x", start);
    }
    // Set before the expression is evaluated, since cases such as "=$flag" read it at that moment.
    // The name "missing" is left undefined on purpose.
    layout.SetVariable("flag", "1");
    layout.SetVariable("x", expression);
    return layout.GetVariable("x").CStr();
}

} // namespace

// The result's notation depends on the operator. The operators + - * / and ~ give a float with six
// decimals, while : and % give whole numbers. Division cuts toward zero, so -7:2 is -3, and the
// remainder takes the sign of the left side, so -7%3 is -1.
TEST(LayoutVariables, ExpressionOperators)
{
    struct Case {
        const char *start;
        const char *expression;
        const char *expected;
    };
    // An undefined x counts as 0 in arithmetic, so "+1" gives 1.000000. Text without an operator
    // replaces the value, and an empty expression empties it. The last row covers the limits of
    // 64-bit integers: the smallest value % -1 would overflow in plain C++ yet gives 0, and
    // 1e30:1e-30 stops at the largest value.
    const Case cases[] = {
        {nullptr, "+1", "1.000000"},   {"2", "+1", "3.000000"},     {"7", ":2", "3"},
        {"-7", ":2", "-3"},            {"-7", "%3", "-1"},          {"7", "%2", "1"},
        {"3", "*2.5", "7.500000"},     {"3", "-5", "-2.000000"},    {"3", "/2", "1.500000"},
        {nullptr, "~1", "0.000000"},   {nullptr, "~$flag", "0.000000"},
        {nullptr, "=$missing", ""},    {nullptr, "abc", "abc"},     {nullptr, "$flag", "1"},
        {"9", "=$flag", "1"},          {"9", "", ""},
        // A zero divisor leaves a defined value instead of a trap.
        {"7", "%0", "0"},              {"7", ":0", "0"},            {"7", "/0", "0.000000"},
        {"-9223372036854775808", "%-1", "0"}, {"1e30", ":1e-30", "9223372036854775807"},
    };
    for (const Case &c : cases) {
        // The left side is a std::string, so this compares the characters and not two pointers.
        // Google Test prints a null start as "(null)" in the message.
        EXPECT_EQ(Apply(c.start, c.expression), c.expected) << c.start << " " << c.expression;
    }
}

TEST(LayoutVariables, SelfReferenceAndTableLimit)
{
    Layout layout(nullptr, nullptr);
    layout.SetVariable("x", "5");
    // The right side is read before x is overwritten, so this is 5 + 5. The sum is stored in the
    // float notation even though both numbers were whole.
    layout.SetVariable("x", "+$x");
    EXPECT_STREQ(layout.GetVariable("x").CStr(), "10.000000");
    EXPECT_EQ(layout.GetVariable("never").ToInt(), 0);
    // Counting starts at 1 because x already holds one slot; the loop then fills the remaining
    // kVariableSlots - 1.
    for (unsigned i = 1; i < Layout::kVariableSlots; ++i) {
        layout.SetInt(HashName(("v" + std::to_string(i)).c_str()), static_cast<long>(i));
    }
    // With the table full a new name is dropped without an error and reads as empty. A name that
    // already has a slot can still be changed, as SetFloat on x shows next.
    layout.SetVariable("one_too_many", "1");
    EXPECT_TRUE(layout.GetVariable("one_too_many").IsEmpty());
    layout.SetFloat("x", 0.5f);
    EXPECT_STREQ(layout.GetVariable("x").CStr(), "0.500000");
    // The stored text is "0.500000", the same number as "0.5" but written differently. The last
    // argument selects the comparison: for this pair 0 and 2 do not hold and 1 does, so conditions
    // on float variables depend on how the number is written.
    EXPECT_FALSE(layout.TestVariable(HashName("x"), StringDyn("0.5"), 0));
    EXPECT_TRUE(layout.TestVariable(HashName("x"), StringDyn("0.5"), 1));
    EXPECT_FALSE(layout.TestVariable(HashName("x"), StringDyn("0.5"), 2));
}

TEST(LayoutValues, BoundsAndInherit)
{
    Layout_Values v;
    float rect[4];
    // The rectangle starts at position - anchor * scale = 100 - 10 * 2 = 80 and reaches size *
    // scale = 40 further, to 120, on both axes. The right and bottom edges belong to it: 120 is a
    // hit and 120.1 is not.
    v.position[0].number = v.position[1].number = 100;
    v.anchor[0].number = v.anchor[1].number = 10;
    v.size[0].number = v.size[1].number = 20;
    v.scale.number = 2;
    EXPECT_FALSE(v.Bounds(100, 100, rect)) << "alpha 0 is never hit";
    v.alpha.number = 1;
    EXPECT_TRUE(v.Bounds(120, 120, rect));
    EXPECT_FLOAT_EQ(rect[0], 80);
    EXPECT_FLOAT_EQ(rect[3], 120);
    EXPECT_FALSE(v.Bounds(120.1f, 100, rect));

    // Inherit carries over the number alone. The variable binding and the mark that says "this
    // kind was written here" stay behind, so an inherited value can still be told from one the key
    // states itself.
    Layout_Values key;
    v.position[0].binding = HashName("px");
    v.Mark(Layout_ValueKind_Position);
    key.Inherit(v);
    EXPECT_FLOAT_EQ(key.position[0].number, 100);
    EXPECT_EQ(key.position[0].binding, 0u);
    EXPECT_FALSE(key.Has(Layout_ValueKind_Position));
}

TEST(LayoutLoader, ValueNotations)
{
    // Item a covers short forms: one number sets x and leaves y at 0, and eight hex digits end in
    // alpha, 0x80 / 255 = 0.50196. Item b has four components and a six-digit colour, whose alpha
    // becomes 1. Item c mixes bindings, a colour name and a leading space.
    Loaded l(R"(<l><item id="a"><position value="10"/><color value="#ff000080"/></item>
        <item id="b"><position value="1,2,3,4"/><color value="#00ff00"/><uv value="0.5"/></item>
        <item id="c"><position value=" $px, 5"/><color value="white"/><scale value="$s"/>
          <halign value="right"/></item>
        <coords value="0,0,640"/></l>)");
    ASSERT_TRUE(l.ok);
    const Layout_Values &a = l.layout.Item(0)->values;
    const Layout_Values &b = l.layout.Item(1)->values;
    const Layout_Values &c = l.layout.Item(2)->values;
    EXPECT_FLOAT_EQ(a.position[0].number, 10);
    EXPECT_FLOAT_EQ(a.position[1].number, 0);
    EXPECT_FLOAT_EQ(a.colour[0].number, 1);
    EXPECT_FLOAT_EQ(a.colour[1].number, 0);
    EXPECT_NEAR(a.colour[3].number, 0.5019608f, 1e-6);
    EXPECT_FLOAT_EQ(b.position[2].number, 3);
    EXPECT_FLOAT_EQ(b.colour[1].number, 1);
    EXPECT_FLOAT_EQ(b.colour[3].number, 1);
    EXPECT_FLOAT_EQ(b.uv[0].number, 0.5f);
    // The single uv piece sets component 0, and component 2 stays at its starting value 1. The
    // coords element behaves alike: three numbers are given and the bottom stays 320.
    EXPECT_FLOAT_EQ(b.uv[2].number, 1) << "components without a piece keep theirs";
    EXPECT_EQ(c.position[0].binding, HashName("px"));
    EXPECT_FLOAT_EQ(c.position[1].number, 5);
    EXPECT_FLOAT_EQ(c.colour[2].number, 1);
    // A bound component stores the hash of the variable's name and leaves its number at the
    // starting value, here 1. Has still reports the scale as written, while alpha, which the item
    // does not mention, is not marked.
    EXPECT_EQ(c.scale.binding, HashName("s"));
    EXPECT_FLOAT_EQ(c.scale.number, 1);
    EXPECT_EQ(c.halign, kAlignRight);
    EXPECT_TRUE(c.Has(Layout_ValueKind_Scale));
    EXPECT_FALSE(c.Has(Layout_ValueKind_Alpha));
    EXPECT_FLOAT_EQ(l.layout.Coordinates()[2], 640);
    EXPECT_FLOAT_EQ(l.layout.Coordinates()[3], 320);
}

TEST(LayoutLoader, StructureOffsetsInterpolationAndSetvar)
{
    // An interpolation element applies to the keys after it until the next one. A setvar directly
    // under the root runs during loading, so n can be read at once, while a setvar inside a key is
    // kept as an expression of that key.
    Loaded l(R"(<l><setvar id="n" value="3"/>
        <item id="a"><position value="100,50"/><alpha value="1"/></item>
        <animation id="main">
          <item value="a">
            <interpolation value="sin"/>
            <key value="0"><static_offset value="5"/><static_offset value="5"/></key>
            <interpolation value="lerp"/>
            <key value="1"/><key value="1"><setvar id="k" value="7"/></key>
          </item>
          <item value="undefined"><key value="0"/><on_click id="x" value="1"/></item>
        </animation>
        <animation id="other"><time_cap value="0.5"/><item value="a"><key value="0"/></item></animation></l>)");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.Var("n"), "3");
    Layout_Animation *main = l.layout.Animation(0);
    ASSERT_EQ(main->ItemCount(), 1u) << "an animation item for an undefined item is left out";
    Layout_AnimationItem *ai = main->Item(0);
    ASSERT_EQ(ai->BlockCount(), 1u) << "keys outside any if share one unconditional block";
    Layout_If *block = ai->Block(0);
    ASSERT_EQ(block->KeyCount(), 3u);
    // Key 0 has no position of its own, so it starts from item a's 100,50. The two static offsets
    // add up on x, 100 + 5 + 5 = 110, and y stays 50.
    EXPECT_FLOAT_EQ(block->Key(0)->values.position[0].number, 110);
    EXPECT_FLOAT_EQ(block->Key(0)->values.position[1].number, 50);
    EXPECT_EQ(block->Key(0)->interpolation, HashName("sin"));
    EXPECT_EQ(block->Key(1)->interpolation, kInterpolationLerp);
    EXPECT_EQ(block->Key(2)->expressions.Count(), 1u);
    EXPECT_FLOAT_EQ(l.layout.Animation(1)->timeCap, 0.5f);
    EXPECT_EQ(l.layout.Animation(1)->Item(0)->Block(0)->Key(0)->interpolation, kInterpolationLerp);
}

TEST(LayoutLoader, ReadableNamesOfHashOnlyElements)
{
    Loaded l(R"(<l><item id="a"/><animation id="m"><time_cap value="2"/><item value="a"><keep_press/>
        <resume/><key value="0"><glide_time value="0.3"/></key></item></animation></l>)");
    ASSERT_TRUE(l.ok);
    Layout_Animation *m = l.layout.Animation(0);
    EXPECT_FLOAT_EQ(m->timeCap, 2);
    EXPECT_FALSE(m->Item(0)->leaveTracking);
    // The resume element stands before the first key and outside any if, so it lands on the same
    // unconditional block that the key joins. In the same way keep_press turns leaveTracking off
    // on the animation item.
    EXPECT_TRUE(m->Item(0)->Block(0)->startFromLastTime);
    EXPECT_FLOAT_EQ(m->Item(0)->Block(0)->Key(0)->smoothing, 0.3f);
}

TEST(LayoutLoader, MissingFileAndEmptyRoot)
{
    Layout layout(nullptr, nullptr);
    layout.SetVariable("x", "1");
    EXPECT_FALSE(LayoutFromXML::Load(&layout, "/nonexistent/layout_x.xml"));
    // Load empties the layout even when the file cannot be read, so a caller cannot count on the
    // old content after a failure.
    EXPECT_TRUE(layout.GetVariable("x").IsEmpty());
    // The root may have any name. Unknown elements and loose text are skipped without making the
    // document broken, so ok stays true and the layout is simply empty.
    Loaded empty("<root><unknown id='q' value='1'/>text</root>");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.layout.ItemCount(), 0u);
    EXPECT_EQ(empty.layout.AnimationCount(), 0u);
}

TEST(LayoutLoader, BrokenStructureIsIgnored)
{
    // Keys, conditions and handlers stand here outside the parents they need, and animation items
    // name an undefined item, an empty one or none. None of them may create an item or attach to
    // the animation.
    Loaded l(R"(<l><key value="1"/><on_enter id="a" value="1"/><if id="x"/><rewind/><side_key value="1"/>
        <keep_press/><time_cap value="1"/><modvar id="a" value="+1"/><time_offset value="-1"/>
        <font value="f"/><position value="1"/>
        <animation id="m"><item value="nothing"><key value="0"><alpha value="1"/></key></item>
        <item value=""/><item/></animation>
        <key value="1"/><rewind/></item></key></if></animation></l>)");
    EXPECT_FALSE(l.ok) << "the stray end tags make the document broken; what stands before them is kept";
    EXPECT_EQ(l.layout.ItemCount(), 0u);
    ASSERT_EQ(l.layout.AnimationCount(), 1u);
    EXPECT_EQ(l.layout.Animation(0)->ItemCount(), 0u);
    // Playing an animation that has no items, with a finger down, has no value to check; the
    // update just has to get through the empty lists.
    l.layout.PlayAnimation("m");
    l.Step(0.1f, 1, 1, true);
}

// With p as the fraction of the way to the next key, the cases fit these curves: sin is sin(p *
// 90°), cos is 1 - cos(p * 90°), sqr is p², and sin2 and cos2 use p² in place of p. At p = 0.5,
// sin2 gives 100 * sin(22.5°) = 38.268. An unknown curve acts as lerp, hard holds the old value
// until just before the next key, and after the last key its value stays.
TEST(LayoutTimeline, KeyTimingAndInterpolation)
{
    struct Case {
        const char *curve;
        float time;
        float expected;
    };
    // Keys at 0, 1 and 1.5 with x = 0, 100, 200.
    const Case cases[] = {
        {"lerp", 0.5f, 50},       {"lerp", 1.25f, 150},     {"sin", 0.5f, 70.71068f},
        {"cos", 0.5f, 29.28932f}, {"sqr", 0.5f, 25},        {"hard", 0.5f, 0},
        {"hard", 0.99999f, 100},  {"sin2", 0.5f, 38.26834f}, {"cos2", 0.5f, 7.612047f},
        {"unknown", 0.5f, 50},    {"lerp", 9.0f, 200},
    };
    for (const Case &c : cases) {
        Loaded l(std::string(R"(<l><item id="a"><alpha value="1"/></item><animation id="main"><item value="a">
            <interpolation value=")") + c.curve + R"("/>
            <key value="0"><position value="0"/></key>
            <key value="1"><position value="100"/></key>
            <key value="0.5"><position value="200"/></key></item></animation></l>)");
        l.layout.PlayAnimation("main");
        // The first update makes the requested switch and moves the time on by the whole amount.
        // The zero-length one then shows the values for that time without moving further.
        l.Step(c.time);
        l.Step(0);
        EXPECT_NEAR(l.Shown("a").position[0].number, c.expected, 1e-3) << c.curve << " at " << c.time;
    }
}

TEST(LayoutTimeline, FillAndInherit)
{
    // A key's value is its distance from the key before, so these stand at 0, 1 and 4. Position is
    // known at 0 and 4, which puts the middle key at 40 * 1 / 4 = 10, and that filled value is
    // marked. Alpha has no later key to aim at, so it is carried forward without a mark.
    Loaded l(R"(<l><item id="a"/><animation id="main"><item value="a">
        <key value="0"><position value="0"/><alpha value="0.5"/></key>
        <key value="1"/><key value="3"><position value="40"/></key></item></animation></l>)");
    Layout_If *block = l.layout.Animation(0)->Item(0)->Block(0);
    EXPECT_FLOAT_EQ(block->Key(1)->values.position[0].number, 10) << "filled at its own time";
    EXPECT_TRUE(block->Key(1)->values.Has(Layout_ValueKind_Position));
    EXPECT_FLOAT_EQ(block->Key(2)->values.alpha.number, 0.5f) << "inherited";
    EXPECT_FALSE(block->Key(2)->values.Has(Layout_ValueKind_Alpha));
}

// With offset -2, time 5.5 becomes 3.5 and shows x 35. Time 9 becomes 7, then 5, which still
// belongs to the key at 5, and then 3, which shows x 30. Time 4 has not reached that key and is
// left alone.
TEST(LayoutTimeline, OffsetsAndNegativeTimes)
{
    struct Case {
        const char *offset;
        float time;
        float expected;
    };
    // Keys at 0 (x 0), 5 (x 50, with the offset) and 10 (x 100).
    const Case cases[] = {
        {"-2", 5.5f, 35}, {"-2", 9.0f, 30}, {"-2", 4.0f, 40}, {"1", 2.0f, 20},
        // A jump that lands on the same key jumps again until it leaves it.
        {"1", 5.0f, 100},
        // ... but only a bounded number of times (8 hops of 0.01 s, then shown as is).
        {"0.01", 5.0f, 50.8f},
    };
    for (const Case &c : cases) {
        Loaded l(std::string(R"(<l><item id="a"/><animation id="main"><item value="a">
            <key value="0"><position value="0"/></key>
            <key value="5"><position value="50"/><time_offset value=")") + c.offset + R"("/></key>
            <key value="5"><position value="100"/></key></item></animation></l>)");
        l.layout.PlayAnimation("main");
        l.Step(c.time);
        l.Step(0);
        EXPECT_NEAR(l.Shown("a").position[0].number, c.expected, 1e-3) << c.offset << " at " << c.time;
    }
    // A key written with a negative time follows its predecessor at once.
    Loaded negative(R"(<l><item id="a"/><animation id="main"><item value="a">
        <key value="0"><position value="0"/></key><key value="-4"><position value="10"/></key>
        <key value="1"><position value="20"/></key></item></animation></l>)");
    Layout_If *block = negative.layout.Animation(0)->Item(0)->Block(0);
    // The negative distance counts as 0 and does not pull later keys back: the third key starts at
    // 1, not at -3.
    EXPECT_FLOAT_EQ(block->Key(1)->start, 0);
    EXPECT_FLOAT_EQ(block->Key(2)->start, 1);
}

TEST(LayoutTimeline, BlockChoiceCrossFadeAndRewind)
{
    // The blocks are tried in document order. The ifnot block holds throughout, because w is never
    // set, but it comes last and is used only while neither if matches. An if on a missing
    // variable does not hold.
    const char *xml = R"(<l><item id="a"/><animation id="main"><item value="a">
        <if id="v" value="0"><side_key value="0.5"/><key value="0"><position value="0"/></key></if>
        <if id="v" value="1"><rewind/><key value="0"><position value="100"/><setvar id="arrived" value="1"/></key>
          <key value="1"><position value="200"/></key></if>
        <ifnot id="w" value="1"><key value="0"><position value="-1"/></key></ifnot>
        </item></animation></l>)";
    Loaded l(xml);
    l.layout.PlayAnimation("main");
    l.Step(0.1f);
    EXPECT_FLOAT_EQ(l.Shown("a").position[0].number, -1) << "ifnot on a missing variable is chosen";
    l.layout.SetVariable("v", "0");
    l.Step(0.1f);
    // The block being left decides about the cross-fade. The ifnot block has no side_key, so the
    // change to 0 is immediate; leaving the first block takes the 0.5 s of its side_key.
    EXPECT_FLOAT_EQ(l.Shown("a").position[0].number, 0);
    l.layout.SetVariable("v", "1");
    l.Step(0.25f);
    EXPECT_NEAR(l.Shown("a").position[0].number, 50, 1e-3) << "halfway through the cross-fade";
    // This step completes the 0.5 s fade. The next 0.5 s runs the second block halfway from 100 to
    // 200, which shows that its own time starts only after the fade.
    l.Step(0.25f);
    l.Step(0.5f);
    EXPECT_EQ(l.Var("arrived"), "1");
    EXPECT_NEAR(l.Shown("a").position[0].number, 150, 1e-3) << "rewound at the switch";
    l.layout.SetVariable("v", "0");
    l.Step(1.0f);
    l.layout.SetVariable("v", "1");
    // The zero-length step makes the switch without using up any of the fade. The 0.5 s after it
    // ends the fade exactly on the first key, so a block that had not been rewound would show more
    // than 100.
    l.Step(0.0f);
    l.Step(0.5f);
    EXPECT_NEAR(l.Shown("a").position[0].number, 100, 1e-3) << "starts again from its first key";
}

TEST(LayoutTimeline, GlideFollowsBoundPosition)
{
    for (const char *glide : {"0.4", "0"}) {
        Loaded l(std::string(R"(<l><item id="a"/><animation id="main"><item value="a">
            <key value="0"><position value="$px"/><glide_time value=")") + glide +
                 R"("/></key></item></animation></l>)");
        l.layout.PlayAnimation("main");
        l.Step(0.1f);
        // The variable changes only after an update has shown it as 0, so there is an old place to
        // glide from. Two steps of 0.1 s are half of the 0.4 s glide, hence 50; with a glide of 0
        // the new position shows at once.
        l.layout.SetVariable("px", "100");
        l.Step(0.1f);
        l.Step(0.1f);
        // Both strings begin with '0', so the second character has to be checked as well to tell
        // "0" from "0.4".
        const float expected = glide[0] == '0' && glide[1] == 0 ? 100 : 50;
        EXPECT_NEAR(l.Shown("a").position[0].number, expected, 1e-3) << glide;
    }
}

namespace {

// The buttons share the strip from x 120 to 150. The order inside the animation decides which item
// is on top, so back, though defined first, lies over both. The variables a2 and cover feed the
// alpha of b2 and back; at 0, or while unset, that item cannot be touched.
const char *const kButtons = R"(<l><coords value="0,0,480,320"/>
    <item id="back"><position value="0,0"/><size value="480,320"/></item>
    <item id="b1"><position value="100,100"/><size value="50,50"/></item>
    <item id="b2"><position value="120,100"/><size value="50,50"/></item>
    <animation id="main">
      <item value="b1"><on_enter id="log" value="=enter1"/><on_leave id="left" value="+1"/>
        <on_click id="log" value="=click1"/><key value="0"><alpha value="1"/></key></item>
      <item value="b2"><KEEP/><on_enter id="log" value="=enter2"/><on_leave id="left" value="+1"/>
        <on_click id="log" value="=click2"/><key value="0"><alpha value="$a2"/></key></item>
      <item value="back"><key value="0"><alpha value="$cover"/></key></item>
    </animation></l>)";

std::string Buttons(bool keepPress)
{
    std::string xml = kButtons;
    // KEEP is a placeholder for an element name. The "unknown" element is ignored by the loader,
    // which leaves the button with its normal leave tracking.
    xml.replace(xml.find("KEEP"), 4, keepPress ? "keep_press" : "unknown");
    return xml;
}

} // namespace

TEST(LayoutTouch, EnterLeaveClick)
{
    Loaded l(Buttons(false));
    l.layout.SetVariable("a2", "1");
    l.layout.PlayAnimation("main");
    l.Step(0.1f);
    EXPECT_FLOAT_EQ(l.layout.Coordinates()[2], 480);
    l.Step(0.1f, 125, 110, true);
    EXPECT_EQ(l.Var("log"), "enter2") << "the later of two overlapping items is pressed";
    // At x 160 the finger is outside b1 but still within b2, which reaches to 170, so the press
    // goes on. Lifting there runs both on_click and on_leave, which is why left becomes 1.
    l.Step(0.1f, 160, 110, true);
    l.Step(0.1f, 160, 110, false);
    EXPECT_EQ(l.Var("log"), "click2");
    EXPECT_EQ(l.Var("left"), "1.000000");
    // Moving out runs leave only; lifting outside runs nothing; coming back presses again.
    l.layout.SetVariable("a2", "0");
    l.Step(0.1f, 110, 110, true);
    EXPECT_EQ(l.Var("log"), "enter1");
    l.Step(0.1f, 300, 300, true);
    EXPECT_EQ(l.Var("left"), "2.000000");
    l.Step(0.1f, 300, 300, false);
    EXPECT_EQ(l.Var("log"), "enter1");
    // This press begins on empty space and slides onto b1. The log already reads "enter1" from
    // before, so the click at the end is what shows that the button took the press.
    l.Step(0.1f, 300, 300, true);
    l.Step(0.1f, 110, 110, true);
    EXPECT_EQ(l.Var("log"), "enter1");
    l.Step(0.1f, 110, 110, false);
    EXPECT_EQ(l.Var("log"), "click1");
}

TEST(LayoutTouch, AClickBetweenTwoFramesPressesTheButton)
{
    // The road of a quick click: both mouse events reach the input before the
    // next frame, and the frames hand finger 0 to the layout.
    Loaded l(Buttons(false));
    l.layout.SetVariable("a2", "1");
    l.layout.PlayAnimation("main");
    l.Step(0.1f);
    SetView(0, 0, 480, 320);
    Input input;
    TouchEvent event;
    event.x = 125;
    event.y = 110;
    // The platform's id is 1, while the layout is given finger 0: the input numbers fingers
    // itself. The same event object is pushed twice, so the release has the position and id of the
    // press.
    event.id = 1;
    event.phase = TouchPhase_Down;
    input.Push(event);
    event.phase = TouchPhase_Up;
    input.Push(event);
    for (int frame = 0; frame < 2; ++frame) {
        input.BeginFrame();
        // Update is called directly because the input already gives positions as fractions of the
        // view; Step would convert them a second time. The layout needs one update with the finger
        // down and one with it up to see a click, so the input must spread the two events over
        // both frames.
        l.layout.Update(0.02f, input.Position(0).x, input.Position(0).y, input.IsPressed(0));
    }
    EXPECT_EQ(l.Var("log"), "click2");
}

TEST(LayoutTouch, KeepPressAndSwallowing)
{
    Loaded l(Buttons(true));
    l.layout.SetVariable("a2", "1");
    l.layout.PlayAnimation("main");
    l.Step(0.1f);
    l.Step(0.1f, 130, 110, true);
    // The finger is far outside b2 here. With keep_press the button stays pressed, and lifting at
    // this place still counts as a click, followed by the leave that was held back.
    l.Step(0.1f, 400, 300, true);
    EXPECT_TRUE(l.layout.GetVariable("left").IsEmpty()) << "no leave while the press is kept";
    l.Step(0.1f, 400, 300, false);
    EXPECT_EQ(l.Var("log"), "click2");
    EXPECT_EQ(l.Var("left"), "1.000000");
    // A visible item without handlers on top swallows the touch; at alpha 0 it does not.
    l.layout.SetVariable("log", "none");
    l.layout.SetVariable("cover", "1");
    // A frame without touch lets the new alpha reach the item before the finger comes down. The
    // same is needed after cover goes back to 0.
    l.Step(0.1f);
    l.Step(0.1f, 130, 110, true);
    l.Step(0.1f, 130, 110, false);
    EXPECT_EQ(l.Var("log"), "none");
    l.layout.SetVariable("cover", "0");
    l.Step(0.1f);
    l.Step(0.1f, 130, 110, true);
    EXPECT_EQ(l.Var("log"), "enter2");
}

TEST(LayoutAnimations, PlayAnimationRulesAndTimeCap)
{
    Loaded l(R"(<l><item id="a"/>
        <animation id="main"><item value="a"><key value="0"/><key value="1"><change_animation value="$next"/></key></item></animation>
        <animation id="slow"><time_cap value="0.25"/><item value="a"><key value="0"/></item></animation></l>)");
    l.layout.PlayAnimation("main");
    EXPECT_EQ(l.layout.CurrentAnimation(), nullptr) << "switches at the next update";
    l.Step(0.5f);
    l.Step(0.1f);
    l.layout.PlayAnimation("main");
    l.Step(0.1f);
    EXPECT_FLOAT_EQ(l.layout.Time(), 0.7f) << "asking for the current one changes nothing";
    // Only the last request counts. The unknown name replaces the pending "slow", and the next
    // update finds nothing to switch to.
    l.layout.PlayAnimation("slow");
    l.layout.PlayAnimation("nothing");
    l.Step(0.1f);
    EXPECT_EQ(l.layout.CurrentAnimation(), l.layout.Animation(0)) << "an unknown name cancels the switch";
    l.layout.SetVariable("next", "slow");
    // The time goes from 0.8 to 1.3, past the key at 1. That key asks for the animation named by
    // next, which was still unset when playing began.
    l.Step(0.5f);
    l.Step(0.1f);
    EXPECT_EQ(l.layout.CurrentAnimation(), l.layout.Animation(0)) << "the key asks; the next update switches";
    l.Step(0.1f);
    EXPECT_EQ(l.layout.CurrentAnimation(), l.layout.Animation(1));
    // A switch does not restart the clock. It stood at 1.4, is cut to the 0.25 of time_cap, and
    // the step of 0.1 is added afterwards.
    EXPECT_NEAR(l.layout.Time(), 0.35f, 1e-6) << "lowered to the cap, then advanced";
}

namespace {

TEST(LayoutLoader, ReadingAgainIntoTheSameLayoutReplacesItsContent)
{
    // Live reload reads a saved file into the layout already on screen: the
    // new file's values must win, not the first file's items found first.
    Loaded loaded("<l><item id=\"a\"><color value=\"#ff0000\"/></item><animation id=\"main\"><item value=\"a\">"
                  "<key value=\"0\"/></item></animation></l>");
    ASSERT_TRUE(loaded.ok);
    // The ids are the same as in the first text and only the colour differs. If the old content
    // stayed, the counts would be 2 and a search by id could find the red item.
    StringDyn again("<l><item id=\"a\"><color value=\"#00ff00\"/></item><animation id=\"main\"><item value=\"a\">"
                    "<key value=\"0\"/></item></animation></l>");
    ASSERT_TRUE(LayoutFromXML::LoadText(&loaded.layout, again));
    EXPECT_EQ(loaded.layout.ItemCount(), 1u);
    EXPECT_EQ(loaded.layout.AnimationCount(), 1u);
    loaded.layout.PlayAnimation("main");
    loaded.Step(0.1f);
    EXPECT_FLOAT_EQ(loaded.Shown("a").colour[0].number, 0.0f);
    EXPECT_NEAR(loaded.Shown("a").colour[1].number, 1.0f, 1e-5);
}

} // namespace
