// Align and anchors: forms lay themselves out as their descriptions place the controls.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {
QRect bounds(const TControl* c)
{
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
}
} // namespace

TEST(Layout, AlignedControlsShareTheClientAreaInOrder)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    auto make = [&](TAlign align, int w, int h) {
        auto* p = new TPanel(form.get());
        p->SetBevelOuter(bvNone);
        p->SetBounds(0, 0, w, h);
        p->SetParent(form.get());
        p->SetAlign(align);
        return p;
    };
    TPanel* top1 = make(alTop, 10, 37);
    TPanel* top2 = make(alTop, 10, 5);
    TPanel* bottom = make(alBottom, 10, 20);
    TPanel* left = make(alLeft, 50, 10);
    TPanel* right = make(alRight, 60, 10);
    TPanel* client = make(alClient, 1, 1);

    const std::vector<std::pair<TPanel*, QRect>> expected = {
        {top1, QRect(0, 0, 400, 37)},   {top2, QRect(0, 37, 400, 5)},
        {bottom, QRect(0, 280, 400, 20)}, {left, QRect(0, 42, 50, 238)},
        {right, QRect(340, 42, 60, 238)}, {client, QRect(50, 42, 290, 238)},
    };
    for (const auto& [panel, rect] : expected)
        EXPECT_EQ(bounds(panel), rect);

    // Resizing the form lays it out again; hiding a control gives its place away.
    form->SetClientWidth(500);
    form->SetClientHeight(400);
    top2->SetVisible(false);
    EXPECT_EQ(bounds(bottom), QRect(0, 380, 500, 20));
    EXPECT_EQ(bounds(client), QRect(50, 37, 390, 343));
}

TEST(Layout, AlignInsideABeveledPanelKeepsOffTheBevel)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 100);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    auto* bevel = new TBevel(form.get());
    bevel->SetParent(panel);
    bevel->SetShape(bsBottomLine);
    bevel->SetHeight(3);
    bevel->SetAlign(alBottom);
    EXPECT_EQ(bounds(bevel), QRect(2, 95, 196, 3));
}

TEST(Layout, AnchorsKeepTheirDistanceToTheEdges)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(310, 260, 80, 25);
    button->SetAnchors(akRight | akBottom);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(10, 10, 380, 240);
    memo->SetAnchors(akLeft | akTop | akRight | akBottom);

    form->SetClientWidth(500);
    form->SetClientHeight(350);

    EXPECT_EQ(bounds(button), QRect(410, 310, 80, 25));
    EXPECT_EQ(bounds(memo), QRect(10, 10, 480, 290));
}

TEST(Layout, ToolBarPlacesButtonsLeftToRight)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(26);
    bar->SetShowCaptions(true);
    auto* novo = new TToolButton(form.get());
    novo->SetCaption("&Novo");
    novo->SetParent(bar);
    auto* sep = new TToolButton(form.get());
    sep->SetStyle(tbsSeparator);
    sep->SetParent(bar);
    auto* sair = new TSpeedButton(form.get());
    sair->SetBounds(0, 0, 80, 26);
    sair->SetCaption("&Sair");
    sair->SetParent(bar);

    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Width(), 400);
    EXPECT_EQ(novo->Left(), 0);
    EXPECT_EQ(novo->Width(), 70);
    EXPECT_EQ(sep->Left(), 70);
    EXPECT_EQ(sair->Left(), 78);
    EXPECT_EQ(sair->Width(), 80);
    EXPECT_EQ(bar->ButtonCount(), 2);
}
