// A minimal libretro frontend for the tests: loads the core with dlopen and
// answers its calls as RetroArch would, with a scripted pad and keyboard and
// the last picture and sound kept for the checks.
#pragma once

#include "libretro.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace xRetroTest
{

// Opens a libretro core as a shared library, collects its entry points in a table, and supplies
// the callbacks the core gets in return. Those callbacks carry no context argument, so they share
// one global pointer, which must refer to a live frontend state before the core calls back.
// Environment answers queries from that state and records what the core declares; picture and
// sound are copied into it, and input comes from its button bits.
struct eCore
{
	void* lib = nullptr;
	void (*set_environment)(retro_environment_t) = nullptr;
	void (*set_video_refresh)(retro_video_refresh_t) = nullptr;
	void (*set_audio_sample)(retro_audio_sample_t) = nullptr;
	void (*set_audio_sample_batch)(retro_audio_sample_batch_t) = nullptr;
	void (*set_input_poll)(retro_input_poll_t) = nullptr;
	void (*set_input_state)(retro_input_state_t) = nullptr;
	unsigned (*api_version)() = nullptr;
	void (*get_system_info)(retro_system_info*) = nullptr;
	void (*get_system_av_info)(retro_system_av_info*) = nullptr;
	void (*init)() = nullptr;
	void (*deinit)() = nullptr;
	bool (*load_game)(const retro_game_info*) = nullptr;
	void (*unload_game)() = nullptr;
	void (*run)() = nullptr;
	void (*reset)() = nullptr;
	size_t (*serialize_size)() = nullptr;
	bool (*serialize)(void*, size_t) = nullptr;
	bool (*unserialize)(const void*, size_t) = nullptr;

	// dlsym gives an untyped address and the cast takes its type from the member, so nothing
	// checks the signature: the member must match the exported function.
	template<class F> bool Find(F* f, const char* name)
	{
		*f = reinterpret_cast<F>(dlsym(lib, name));
		return *f != nullptr;
	}
	bool Load(const char* path)
	{
		// RTLD_NOW makes an unresolved symbol fail here instead of at some later call.
		lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
		// The chain stops at the first failure: a null handle never reaches dlsym, and a missing
		// name leaves the later pointers null, so the table is usable only after true.
		return lib && Find(&set_environment, "retro_set_environment") &&
		       Find(&set_video_refresh, "retro_set_video_refresh") &&
		       Find(&set_audio_sample, "retro_set_audio_sample") &&
		       Find(&set_audio_sample_batch, "retro_set_audio_sample_batch") &&
		       Find(&set_input_poll, "retro_set_input_poll") && Find(&set_input_state, "retro_set_input_state") &&
		       Find(&api_version, "retro_api_version") && Find(&get_system_info, "retro_get_system_info") &&
		       Find(&get_system_av_info, "retro_get_system_av_info") && Find(&init, "retro_init") &&
		       Find(&deinit, "retro_deinit") && Find(&load_game, "retro_load_game") &&
		       Find(&unload_game, "retro_unload_game") && Find(&run, "retro_run") && Find(&reset, "retro_reset") &&
		       Find(&serialize_size, "retro_serialize_size") && Find(&serialize, "retro_serialize") &&
		       Find(&unserialize, "retro_unserialize");
	}
};

// What the core told the frontend and what the frontend holds for it.
struct eFrontend
{
	std::string system_dir;
	std::map<std::string, std::string> variables;       // as the player set them
	std::map<std::string, std::string> declared;        // key -> "Desc; a|b|c"
	// Reported to the core once: the query that reads it also clears it.
	bool variables_updated = false;
	retro_keyboard_event_t keyboard = nullptr;
	int pixel_format = -1;
	bool shutdown = false;
	std::vector<uint16_t> picture;                      // the last frame, 320 x 240
	unsigned width = 0, height = 0;
	std::vector<int16_t> sound;                         // every sample since the last clear
	uint32_t pad = 0;                                   // RetroPad buttons held, by id bit

	// The value a variable takes: the player's, else the declared default.
	const char* Variable(const std::string& key)
	{
		auto set = variables.find(key);
		if(set != variables.end())
			return set->second.c_str();
		auto d = declared.find(key);
		if(d == declared.end())
			return nullptr;
		// Static so that the returned pointer outlives the call; the next defaulted variable
		// overwrites it.
		static std::string first;
		const size_t start = d->second.find("; ");
		// For "Desc; a|b|c", start is 4 and the bar is at 7, so one character from 6 gives "a".
		// With no bar, substr takes the rest.
		first = d->second.substr(start + 2, d->second.find('|') - start - 2);
		return first.c_str();
	}
};

extern eFrontend* frontend;

inline bool RETRO_CALLCONV Environment(unsigned cmd, void* data)
{
	eFrontend& f = *frontend;
	switch(cmd)
	{
	case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
		*static_cast<const char**>(data) = f.system_dir.c_str();
		return true;
	case RETRO_ENVIRONMENT_SET_VARIABLES:
		// The list ends at a null key. Keys and values are copied, so the core's array need not
		// outlive the call.
		for(const retro_variable* v = static_cast<const retro_variable*>(data); v->key; ++v)
			f.declared[v->key] = v->value;
		return true;
	case RETRO_ENVIRONMENT_GET_VARIABLE:
	{
		retro_variable* v = static_cast<retro_variable*>(data);
		v->value = f.Variable(v->key);
		return v->value != nullptr;
	}
	case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
		*static_cast<bool*>(data) = f.variables_updated;
		f.variables_updated = false;
		return true;
	case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
		f.keyboard = static_cast<const retro_keyboard_callback*>(data)->callback;
		return true;
	case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
		// Any format is accepted, but Video copies two bytes a pixel, so only 16-bit formats fit.
		f.pixel_format = *static_cast<const retro_pixel_format*>(data);
		return true;
	case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
		return true;
	case RETRO_ENVIRONMENT_SHUTDOWN:
		f.shutdown = true;
		return true;
	default:
		return false;
	}
}

inline void RETRO_CALLCONV Video(const void* data, unsigned width, unsigned height, size_t pitch)
{
	eFrontend& f = *frontend;
	f.width = width;
	f.height = height;
	f.picture.resize(size_t(width) * height);
	// Pitch is in bytes and may exceed the row; rows are stored packed, so pixel (x, y) lands at y
	// * width + x.
	for(unsigned y = 0; y < height; ++y)
		memcpy(&f.picture[size_t(y) * width], static_cast<const uint8_t*>(data) + y * pitch, width * 2);
}

inline size_t RETRO_CALLCONV AudioBatch(const int16_t* data, size_t frames)
{
	frontend->sound.insert(frontend->sound.end(), data, data + 2 * frames);
	return frames;
}

inline void RETRO_CALLCONV AudioSample(int16_t left, int16_t right)
{
	frontend->sound.push_back(left);
	frontend->sound.push_back(right);
}

inline void RETRO_CALLCONV InputPoll() {}

inline int16_t RETRO_CALLCONV InputState(unsigned port, unsigned device, unsigned index, unsigned id)
{
	// An id of 32 or more would shift past the width of pad, which is undefined.
	if(port != 0 || device != RETRO_DEVICE_JOYPAD || index != 0 || id >= 32)
		return 0;
	return (frontend->pad >> id) & 1;
}

}//namespace xRetroTest
