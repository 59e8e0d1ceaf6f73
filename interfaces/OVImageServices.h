#pragma once
// The image module's interface, returned by GetOVImageAppDLL, and the objects it makes,
// as both the product and modules/image compile them. Slot order is the contract:
// never reorder or insert; unused slots keep their place. Objects that CreateImage
// makes belong to the caller and are destroyed through their first slot.

#include <windows.h>

#include <cstdint>

// A picture. Subsystems that draw add their operations after Resize.
class OVPicture {
 public:
  virtual void Destroy(int flags) = 0;
  // Loads an image file; the product passes (path, 0, 0, 0, -1, 1, 0, 0, 0, 0).
  virtual bool Load(const wchar_t* path, int option1, int option2, int option3, int frame,
                    int mode, int option6, int option7, int option8, int option9) = 0;
  virtual bool Resize(int width, int height, int mode, int quality, int flags) = 0;

 protected:
  ~OVPicture() = default;
};

// The module's text measurer; owned by the module.
class OVTextMeasurer {
 public:
  // Size of text drawn with font (null: the default font); flags 0 or 256 (wrap).
  virtual bool MeasureText(SIZE* out, const wchar_t* text, HFONT font, int flags,
                           int maxWidth) = 0;

 protected:
  ~OVTextMeasurer() = default;
};

class OVImageServices {
 public:
  virtual bool Initialize(bool flag) = 0;             // 1
  virtual bool Uninitialize(bool flag) = 0;           // 2
  virtual OVPicture* CreateImage() = 0;               // 3
  virtual void* Unused4() = 0;                        // 4
  virtual void* Unused5() = 0;                        // 5
  virtual void* Unused6() = 0;                        // 6
  virtual OVTextMeasurer* GetTextMeasurer() = 0;      // 7
  virtual bool Unused8(int value) = 0;                // 8
  virtual int64_t Unused9(void* out, int value) = 0;  // 9
  virtual bool Unused10(int first, int second) = 0;   // 10

 protected:
  ~OVImageServices() = default;
};

using OVGetImageEntry = OVImageServices* (*)();
