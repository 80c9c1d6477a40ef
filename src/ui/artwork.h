// The program's pictures, drawn in code so that no image files need to be shipped: the
// program icon, the logo, the about box's animation picture, the tile of the empty main
// window and the glyphs of the speed buttons.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vantorel {

QPixmap ProgramIconPicture(int size = 64);
// The word "Vantorel" on a plate of the given size.
QPixmap LogoPicture(int width, int height);
// The 250 x 180 picture the about box's animation ripples.
QPixmap AnimationPicture();
// The 193 x 49 tile of the main window's background while no grid is shown.
QPixmap BackgroundTile();

enum class Glyph { NewDirectory, NewArchive, Diff, OldDirectory, OldArchive };
QIcon SpeedButtonGlyph(Glyph glyph);

}  // namespace vantorel
