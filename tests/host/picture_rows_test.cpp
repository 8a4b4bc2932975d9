// Protects converting only the rows the machine drew: a display kept from
// frame to frame that way always equals the whole picture converted afresh.
#include "core/ula.h"
#include "host/picture.h"
#include "tests/machine/busy_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The busy machine scrambles the screen and changes the border while it
// plays and reads the disk; every frame the kept display, converted in the
// drawn rows only, must equal a full conversion of the same picture.
TEST(PictureRows, ADisplayConvertedInDrawnRowsEqualsTheWholePicture)
{
	std::unique_ptr<eDazuzo> m = xBusy::Machine(xBusy::Program(true));
	eUla* ula = m->Get<eUla>();
	const int pitch = xHost::PICTURE_WIDTH * 2;
	std::vector<uint16_t> kept(xHost::PICTURE_PIXELS, 0xA5A5), whole(xHost::PICTURE_PIXELS);
	int partial = 0;
	for(int frame = 0; frame < 120; ++frame)
	{
		m->Update();
		m->Get<eBeeper>()->ConsumeSamples();
		m->Get<eAY>()->ConsumeSamples();
		m->Get<eTape>()->ConsumeSamples();
		const byte* rows = ula->DrawnRows();
		for(int y = 0; y < xHost::PICTURE_HEIGHT; ++y)
			partial += !rows[y];
		xHost::ConvertPicture(ula->Screen(), kept.data(), pitch, rows);
		ula->ForgetDrawnRows();
		xHost::ConvertPicture(ula->Screen(), whole.data(), pitch);
		ASSERT_EQ(kept, whole) << "frame " << frame;
	}
	EXPECT_GT(partial, 0) << "some rows were left as they were";
}

}//namespace
