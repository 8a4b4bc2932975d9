// Drawing cost of the on-screen interface per host frame: an idle frame with
// a dialog open, opening the menu (its first full draw), a browser page of
// 26 lines, and one line of text.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/desktop.h"
#include "ui/font.h"
#include "ui/list.h"
#include "ui/main_dialog.h"
#include "ui/overlay.h"

using namespace xUi;

namespace
{

int64_t Frozen() { return 0; }

void Setup()
{
	FontInit(6, 6);
	SetClock(Frozen);
}

void BM_IdleFrameWithMenuOpen(benchmark::State& state)
{
	Setup();
	eDesktop desktop;
	desktop.Insert(new eMainDialog);
	desktop.Update();
	desktop.OnKey('m', xPlatform::KF_PRESSED);
	desktop.Update();
	desktop.Update();
	for(auto _ : state)
		desktop.Update();
}
BENCHMARK(BM_IdleFrameWithMenuOpen);

void BM_OpenAndDrawMenu(benchmark::State& state)
{
	Setup();
	eDesktop desktop;
	desktop.Insert(new eMainDialog);
	desktop.Update();
	for(auto _ : state)
	{
		desktop.OnKey('m', xPlatform::KF_PRESSED); // opens
		desktop.Update();                 // first frame: focus
		desktop.Update();                 // every button drawn
		desktop.OnKey('m', 0);
		desktop.OnKey('m', xPlatform::KF_PRESSED); // closes
		desktop.OnKey('m', 0);
	}
}
BENCHMARK(BM_OpenAndDrawMenu);

void BM_ListPageRedraw(benchmark::State& state)
{
	Setup();
	eDialog dialog;
	dialog.bound = eRect(8, 8, 120, 180);
	eList* list = new eList;
	list->bound = eRect(6, 6, 106, 166);
	dialog.Insert(list);
	for(int i = 0; i < 2000; ++i)
		list->Insert(("GAME NUMBER " + std::to_string(i) + ".TAP").c_str());
	dialog.Update();
	int page = 0;
	for(auto _ : state)
	{
		// A page step: the list scrolls and redraws all 26 lines.
		list->OnKey(page++ & 1 ? 'l' : 'r', xPlatform::KF_PRESSED);
		dialog.Update();
		dialog.Update();
	}
}
BENCHMARK(BM_ListPageRedraw);

void BM_DrawTextLine(benchmark::State& state)
{
	Setup();
	const eRect line(16, 14, 130, 20);
	for(auto _ : state)
		line.DrawText("joystick   kempston");
	benchmark::DoNotOptimize(OverlayBuffer()[14 * OVERLAY_WIDTH + 17]);
}
BENCHMARK(BM_DrawTextLine);

}//namespace
