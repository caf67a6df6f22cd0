// The rectangle a picture file holds: its frame, whose interior is stored.
#pragma once

struct SaveBox {
  float minX = 150, maxX = 150, minY = 110, maxY = 110;
};
