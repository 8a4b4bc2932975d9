// The headless run: options, files, then frame by frame the scripted keys,
// the tape, the emulated frame and the recorded sound; the picture and the
// snapshot at the end.
#include "tools/headless_runner.h"

#include "machine/dazuzo.h"
#include "options/option.h"
#include "platform/console_buttons.h"
#include "platform/dazuzo_handler.h"
#include "platform/platform_options.h"
#include "platform/screenshot.h"
#include "platform/status.h"
#include "tape/tape.h"
#include "tools/wav_writer.h"
#include "ui/desktop.h"
#include "ui/desktop_link.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace xTools
{

using namespace xPlatform;

namespace
{

// The console's buttons and the scripted Spectrum keys, with the state of
// the held shifts that later events carry.
class eInput
{
public:
	void Spectrum(char code, bool pressed)
	{
		if(code == 'c')
			caps += pressed ? 1 : -1;
		if(code == 's')
			symbol += pressed ? 1 : -1;
		Handler()->OnKey(code, KF_FROM_UI | (pressed ? KF_PRESSED : 0) | Shifts());
	}
	// As the SDL program turns a joystick button event into a key event.
	// A press also carries the scripted CAPS and SYMBOL still held.
	void Button(const eKeyName& key, bool pressed)
	{
		eHandler* h = Handler();
		const eButtonEvent ev = OnButton(buttons, key.button, pressed, JoystickKeyFlag(), h->DialogOpen());
		SendButtonEvent(*h, ev, pressed, Shifts());
	}
	void Send(const eKeyName& key, bool pressed)
	{
		if(key.kind == eKeyName::SPECTRUM)
			Spectrum(key.code, pressed);
		else
			Button(key, pressed);
	}

private:
	int Shifts() const { return (caps > 0 ? KF_CAPS_SHIFT : 0) | (symbol > 0 ? KF_SYMBOL_SHIFT : 0); }

	int caps = 0, symbol = 0;
	eButtonState buttons;
};

struct eKeyEvent
{
	int frame;
	bool pressed;
	const eScriptKey* key;
};

double Now()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool SetOptions(const eScript& script, FILE* err)
{
	for(const auto& s : script.sets)
	{
		xOptions::eOptionB* o = xOptions::FindOption(s.first.c_str());
		if(!o)
		{
			fprintf(err, "vantor-headless: --set: no option named \"%s\"\n", s.first.c_str());
			return false;
		}
		o->SetValue(s.second.c_str());
		const char* v = o->Value();
		if(!v || s.second != v)
		{
			fprintf(err, "vantor-headless: --set: \"%s\" does not take the value \"%s\"\n", s.first.c_str(),
			        s.second.c_str());
			return false;
		}
		o->Apply();
	}
	return true;
}

bool Screenshot(const eScript& script, FILE* err)
{
	eHandler* h = Handler();
	std::unique_ptr<uint8_t[]> rgb(new uint8_t[SCREENSHOT_BYTES]);
	PictureToRgb(h->VideoData(), script.overlay ? h->OverlayData() : nullptr, rgb.get());
	if(WritePng(script.screenshot.c_str(), rgb.get()))
		return true;
	fprintf(err, "vantor-headless: cannot write the screenshot %s\n", script.screenshot.c_str());
	return false;
}

// The frame's sound into the recordings: single sources first, at the
// volume heard, then the mix, which drains every source.
void Record(const eScript& script, std::vector<std::unique_ptr<eWavWriter>>& wavs)
{
	eDazuzoHandler* h = DazuzoHandler();
	eSoundMixer& mixer = h->Mixer();
	if(!h->IsFullSpeed())
	{
		mixer.Volume(VolumeFraction());
		for(size_t w = 0; w < wavs.size(); ++w)
		{
			const int source = script.wavs[w].source;
			if(source != eScriptWav::MIX)
				wavs[w]->Write(mixer.Output(), mixer.Mix(1u << source));
		}
	}
	const int16_t* frames = nullptr;
	const size_t n = h->AudioMix(&frames);
	for(size_t w = 0; w < wavs.size(); ++w)
	{
		if(script.wavs[w].source == eScriptWav::MIX)
			wavs[w]->Write(frames, n);
	}
}

int Run(const eScript& script, FILE* out, FILE* err, eFrameHook each_frame)
{
	eDazuzoHandler* h = DazuzoHandler();
	eDazuzo* machine = h->Machine();
	if(!SetOptions(script, err))
		return EXIT_USAGE;
	if(!script.sets.empty())
		h->OnAction(A_RESET);
	for(const std::string& path : script.opens)
	{
		if(!h->OnOpenFile(path.c_str()))
		{
			fprintf(err, "vantor-headless: cannot open %s: %s\n", path.c_str(), h->OpenFailure());
			return EXIT_FAILED;
		}
	}
	// Fast loading stays wanted through the tape's stops and starts.
	if(script.fast_tape && !machine->Get<eTape>()->Fast())
		h->OnAction(A_TAPE_FAST_TOGGLE);

	std::vector<eKeyEvent> events;
	for(const eScriptKey& k : script.keys)
	{
		events.push_back({ k.frame, true, &k });
		events.push_back({ k.frame + k.duration, false, &k });
	}
	// Within a frame the releases come first, so a key can be pressed again
	// in the frame another press of it ends.
	std::stable_sort(events.begin(), events.end(), [](const eKeyEvent& a, const eKeyEvent& b) {
		return a.frame != b.frame ? a.frame < b.frame : a.pressed < b.pressed;
	});

	std::vector<std::unique_ptr<eWavWriter>> wavs;
	for(const eScriptWav& w : script.wavs)
	{
		wavs.emplace_back(new eWavWriter);
		if(!wavs.back()->Open(w.path))
		{
			fprintf(err, "vantor-headless: cannot write %s: %s\n", w.path.c_str(), wavs.back()->Failure());
			return EXIT_FAILED;
		}
	}

	// The recording covers the frames run, not what opening a snapshot rendered.
	h->Mixer().Drain();

	eInput input;
	size_t next_event = 0;
	const qword t0 = machine->T();
	const double start = Now();
	int frame = 0;
	for(; frame < script.frames && !QuitRequested(); ++frame)
	{
		for(; next_event < events.size() && events[next_event].frame == frame; ++next_event)
			input.Send(events[next_event].key->key, events[next_event].pressed);
		if(frame == script.tape_frame && h->OnAction(A_TAPE_TOGGLE) == AR_TAPE_NOT_INSERTED)
		{
			fprintf(err, "vantor-headless: --tape: no tape inserted\n");
			return EXIT_FAILED;
		}
		for(const eScriptRewind& r : script.rewinds)
		{
			if(r.frame != frame)
				continue;
			for(int s = 0; s < r.seconds; ++s)
			{
				if(h->OnAction(A_REWIND_SECOND) != AR_OK)
				{
					fprintf(err, "vantor-headless: --rewind: only %d s to go back at frame %d\n", s, frame);
					return EXIT_FAILED;
				}
			}
		}
		h->OnLoop();
		Record(script, wavs);
		if(each_frame)
			each_frame();
	}
	const double seconds = Now() - start;
	const qword tacts = machine->T() - t0;

	int result = EXIT_OK;
	if(!script.screenshot.empty() && !Screenshot(script, err))
		result = EXIT_FAILED;
	if(!script.save.empty() && !h->OnSaveFile(script.save.c_str()))
	{
		fprintf(err, "vantor-headless: cannot save %s\n", script.save.c_str());
		result = EXIT_FAILED;
	}
	for(size_t w = 0; w < wavs.size(); ++w)
	{
		if(!wavs[w]->Close())
		{
			fprintf(err, "vantor-headless: cannot write %s: %s\n", script.wavs[w].path.c_str(), wavs[w]->Failure());
			result = EXIT_FAILED;
		}
	}
	if(script.bench)
	{
		const double s = seconds > 0 ? seconds : 1e-9;
		fprintf(out, "frames/s: %.1f T-states/s: %.0f\n", frame / s, double(tacts) / s);
	}
	return result;
}

// The menus repeat a held direction key after 200 ms and then every 20 ms.
// A script counts in frames, so that time is the machine's: a run behaves the
// same however fast the host goes. 3.5 T-states make a microsecond.
const eDazuzo* clock_machine = nullptr;

int64_t EmulatedMicroseconds()
{
	return int64_t(clock_machine->T() * 2 / 7);
}

}//namespace

int RunHeadless(const eScript& script, FILE* out, FILE* err, eFrameHook each_frame)
{
	eDazuzoHandler* h = DazuzoHandler();
	eDazuzoHandler::eSession session;
	session.settings_file = script.settings;
	session.hand_over = false;
	session.desktop = &xUi::CreateDesktop;
	h->Session(session);
	RequestQuit(false);
	// As the console program starts: the file browser opens on the root until
	// the settings file or an opened file names another place.
	SetLastFile("/");
	h->OnInit();
	clock_machine = h->Machine();
	xUi::SetClock(EmulatedMicroseconds);
	const int result = Run(script, out, err, each_frame);
	xUi::SetClock(nullptr);
	clock_machine = nullptr;
	h->OnDone();
	if(h->SettingsSaveFailed())
	{
		fprintf(err, "vantor-headless: %s\n", LastStatus().text);
		if(result == EXIT_OK)
			return EXIT_FAILED;
	}
	return result;
}

}//namespace xTools
