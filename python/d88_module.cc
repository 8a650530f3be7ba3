// The Python module d88: containers, their images and entries, and the
// catalogue that -l -j -v prints, over the reader and the file-system
// libraries (reading.h). Every read runs with the interpreter's lock
// released, so that threads read in parallel; every failure is an exception.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "python/reading.h"
#include "tool/file_time.h"

namespace py = pybind11;

namespace d88py {

namespace {

// A container as Python holds it: its images and entries keep it alive.
struct Handle {
  Container container;
  // close() and __exit__ only set this flag; the container itself is freed with the last Python
  // object that shares the handle. It is atomic because threads may close and test it at the same
  // moment.
  std::atomic<bool> closed{false};

  // Called at the start of an operation, before the interpreter's lock is released, so a read
  // already under way when close() comes runs to its end. The error is a ValueError, as for
  // Python's own closed files.
  void check() const {
    if (closed) throw py::value_error("I/O operation on a closed container");
  }
};

struct Image {
  std::shared_ptr<Handle> handle;
  // A copy of the container's summary, so the plain properties answer without reading the disk
  // again.
  ImageSummary summary;
};

struct Entry {
  std::shared_ptr<Handle> handle;
  // Carries the image number along with the directory entry, which is what Container::content()
  // needs to find the bytes later.
  ImageEntry entry;
};

// Looks the class up on the module at the moment of raising. The module name and the attribute
// names must match those set in PYBIND11_MODULE below, or the lookup itself raises.
py::object error_class(const char* name) {
  return py::module_::import("d88").attr(name);
}

// Raises the exception that `result` (not kOpen) stands for.
[[noreturn]] void raise(const OpenResult& result, const std::string& path) {
  switch (result.opened) {
    case Opened::kCannotOpen: {
      // Python calls OSError with this tuple as (errno, message, filename) and picks the subclass
      // from the number: ENOENT becomes FileNotFoundError. An error of 0, as when no character
      // converter opens, is replaced by EIO so that errno is set.
      const py::tuple arguments = py::make_tuple(result.error != 0 ? result.error : EIO,
                                                 result.reason, path);
      PyErr_SetObject(PyExc_OSError, arguments.ptr());
      // This constructor takes over the error that Python has pending, so PyErr_SetObject must
      // come first.
      throw py::error_already_set();
    }
    case Opened::kNotAContainer: {
      // The instance is built by hand so that attributes can be hung on it; PyErr_SetObject given
      // an instance raises that very object.
      const py::object error = error_class("NotAContainer")(result.reason);
      error.attr("path") = path;
      PyErr_SetObject(error_class("NotAContainer").ptr(), error.ptr());
      throw py::error_already_set();
    }
    case Opened::kCutShort: {
      const py::object error = error_class("CutShort")(result.reason);
      // Images count from 1 here, as Image.number does.
      error.attr("image") = result.image;
      error.attr("bytes_lacking") = result.bytesLacking;
      error.attr("path") = path;
      PyErr_SetObject(error_class("CutShort").ptr(), error.ptr());
      throw py::error_already_set();
    }
    case Opened::kUnknownFileSystem:
      throw py::value_error("unknown file system: " + result.reason);
    case Opened::kOpen:
      break;
  }
  // Reached for kOpen, which callers rule out beforehand; the throw keeps the promise of
  // [[noreturn]].
  throw py::value_error("no error");
}

// The path a Python object names (str, bytes path or os.PathLike), as the
// system's bytes.
std::string pathBytes(const py::handle& path) {
  // os.fsencode turns the surrogate escapes in a str back into the original bytes, so a file name
  // that is not valid text still reaches the system unchanged. An object that names no path raises
  // TypeError here.
  return py::bytes(py::module_::import("os").attr("fsencode")(path)).cast<std::string>();
}

// Parses one JSON object per line and skips empty lines. It makes Python objects, so the
// interpreter's lock must be held.
py::list jsonLines(const std::string& lines) {
  const py::object loads = py::module_::import("json").attr("loads");
  py::list objects;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    if (end > start) objects.append(loads(py::str(lines.substr(start, end - start))));
    // Where the last line has no line end, start goes one past the size: for "a\nbc" it takes the
    // values 0, 2 and 5, and 5 ends the loop.
    start = end + 1;
  }
  return objects;
}

// Opens into a fresh handle, which is dropped again if the outcome is not kOpen, so Python does
// not see a half-opened container.
std::shared_ptr<Handle> openContainer(const py::object& source, bool strict,
                                      const py::object& fileSystem) {
  auto handle = std::make_shared<Handle>();
  const std::string system = fileSystem.is_none() ? "" : fileSystem.cast<std::string>();
  OpenResult result;
  std::string shownPath = "<bytes>";
  // This test comes before the path branch because os.fsencode accepts bytes too: a bytes object
  // given to open() is content, while catalogue() takes it as a path.
  if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
      py::isinstance<py::memoryview>(source)) {
    // The content goes into a C++ string while the lock is still held; openBytes() then works on
    // its own copy and touches no Python object.
    std::string bytes = py::bytes(source).cast<std::string>();
    py::gil_scoped_release unlocked;
    result = handle->container.openBytes(std::move(bytes), strict, system);
  } else {
    // Converted before the lock is released, since os.fsencode is a Python call.
    const std::string path = pathBytes(source);
    shownPath = path;
    py::gil_scoped_release unlocked;
    result = handle->container.openPath(path, strict, system);
  }
  // The lock is held again here, the release having ended with its branch; raise() needs it to
  // build the exception.
  if (result.opened != Opened::kOpen) raise(result, shownPath);
  return handle;
}

// The JSON lines of -l -j -v over `path`, the objects naming `container`
// (by default the path as given).
std::string catalogueText(const py::object& path, bool strict, const py::object& container) {
  const std::string bytes = pathBytes(path);
  // The name goes through the same conversion as the path, so it may be a str, bytes or an
  // os.PathLike.
  const std::string named = container.is_none() ? bytes : pathBytes(container);
  std::string lines;
  OpenResult result;
  {
    // The braces bound the release: the lock is back before raise() or the caller's conversion to
    // Python objects.
    py::gil_scoped_release unlocked;
    result = catalogueLines(bytes, named, strict, &lines);
  }
  if (result.opened != Opened::kOpen) raise(result, bytes);
  return lines;
}

py::list catalogue(const py::object& path, bool strict, const py::object& container) {
  return jsonLines(catalogueText(path, strict, container));
}

// Hands the text over without parsing it, where catalogue() decodes the same lines into dicts.
py::bytes catalogueJson(const py::object& path, bool strict, const py::object& container) {
  return py::bytes(catalogueText(path, strict, container));
}

// These words are what Python sees as Entry.kind and in the repr of an entry.
const char* kindName(d88fs::EntryKind kind) {
  switch (kind) {
    case d88fs::EntryKind::kFile:
      return "file";
    case d88fs::EntryKind::kDirectory:
      return "directory";
    case d88fs::EntryKind::kLabel:
      return "label";
  }
  return "";
}

// A file system's own value as the Python type it is.
struct FieldObject {
  // Every overload returns py::object because std::visit wants one return type for all
  // alternatives. Integers and addresses both become int, so Python cannot tell them apart.
  py::object operator()(const d88fs::IntegerValue& v) const { return py::int_(v.value); }
  py::object operator()(const d88fs::AddressValue& v) const { return py::int_(v.value); }
  py::object operator()(const d88fs::TextValue& v) const { return py::str(v.value); }
  py::object operator()(const d88fs::FlagValue& v) const { return py::bool_(v.value); }
};

py::object entryTime(const ImageEntry& e) {
  // Tested before the stored time is dereferenced below.
  if (!d88unpack::entryTime(e.entry)) return py::none();
  const d88fs::StoredTime& t = *e.entry.time;
  // A disk can hold a date that no calendar has, such as month 13, for which datetime raises
  // ValueError; such an entry gets None instead of failing.
  try {
    return py::module_::import("datetime")
        .attr("datetime")(t.year, t.month, t.day, t.hour, t.minute, t.second);
  } catch (const py::error_already_set&) {
    return py::none();
  }
}

py::list entriesOf(const Image& image, const std::string& path, bool recursive) {
  image.handle->check();
  std::vector<ImageEntry> found;
  bool exists = false;
  {
    py::gil_scoped_release unlocked;
    exists = image.handle->container.entries(image.summary.number, path, recursive, &found);
  }
  // entries() also returns false for an image without a volume. With an empty path that gives an
  // empty list, whereas a named directory raises FileNotFoundError.
  if (!exists && !path.empty()) {
    PyErr_SetObject(PyExc_FileNotFoundError,
                    py::make_tuple(ENOENT, "no such directory", path).ptr());
    throw py::error_already_set();
  }
  py::list entries;
  // Each Entry shares the handle, so it can still be read after the Image and the Container are
  // gone from Python.
  for (ImageEntry& e : found) entries.append(Entry{image.handle, std::move(e)});
  return entries;
}

// The bytes or the text of `entry`, and its damage.
std::pair<std::string, std::vector<std::string>> contentOf(const Entry& entry, bool asText) {
  entry.handle->check();
  std::pair<std::string, std::vector<std::string>> content;
  // Released until the function returns. That is sound because the result is plain C++ data, which
  // the callers turn into Python objects once the lock is back.
  py::gil_scoped_release unlocked;
  entry.handle->container.content(entry.entry, asText, &content.first, &content.second);
  return content;
}

py::list irregularitiesOf(const Image& image) {
  image.handle->check();
  std::string lines;
  {
    py::gil_scoped_release unlocked;
    // Covers the whole container, not just this image. The container keeps the text, but it is
    // parsed anew on each access.
    lines = image.handle->container.infoLines();
  }
  for (const py::handle object : jsonLines(lines)) {
    if (object["image"].cast<int32_t>() == image.summary.number) {
      return object["irregularities"].cast<py::list>();
    }
  }
  // No object for this image, as when the container could not be opened again and there are no
  // lines.
  return py::list();
}

}  // namespace

}  // namespace d88py

PYBIND11_MODULE(d88, m) {
  using namespace d88py;
  m.doc() = "D88 floppy-disk containers and plain sector images, read as d88unpack reads them";

  // PyErr_NewException returns a new reference, which reinterpret_steal takes over. Error is the
  // base of the two classes below, so catching it catches both, but not the OSError and ValueError
  // that raise() also throws.
  const py::object error = py::reinterpret_steal<py::object>(
      PyErr_NewException("d88.Error", PyExc_Exception, nullptr));
  m.attr("Error") = error;
  m.attr("NotAContainer") = py::reinterpret_steal<py::object>(
      PyErr_NewException("d88.NotAContainer", error.ptr(), nullptr));
  m.attr("CutShort") = py::reinterpret_steal<py::object>(
      PyErr_NewException("d88.CutShort", error.ptr(), nullptr));

  // The shared_ptr holder lets methods receive the very pointer that Python owns and pass it on to
  // images. No constructor is bound, so Python gets a Container from open().
  py::class_<Handle, std::shared_ptr<Handle>>(m, "Container")
      .def_property_readonly("source",
                             [](Handle& h) {
                               h.check();
                               return h.container.sourceName();
                             })
      .def_property_readonly("images",
                             [](const std::shared_ptr<Handle>& h) {
                               h->check();
                               py::list images;
                               // The list and its Image objects are made anew on each access; two
                               // accesses give equal data but different objects.
                               for (const ImageSummary& s : h->container.images()) {
                                 images.append(Image{h, s});
                               }
                               return images;
                             })
      .def("close", [](Handle& h) { h.closed = true; })
      .def_property_readonly("closed", [](Handle& h) { return h.closed.load(); })
      .def("__enter__", [](const std::shared_ptr<Handle>& h) {
        // Entering a container that is already closed raises ValueError.
        h->check();
        return h;
      })
      .def("__exit__", [](Handle& h, py::args) {
        h.closed = true;
        // False lets an exception from the with block go on to the caller.
        return false;
      });

  // Of these, entries and irregularities test for a closed container; the summary values still
  // answer after close().
  py::class_<Image>(m, "Image")
      .def_property_readonly("number", [](const Image& i) { return i.summary.number; })
      .def_property_readonly("name", [](const Image& i) { return py::bytes(i.summary.storedName); })
      .def_property_readonly("name_text",
                             [](const Image& i) { return i.handle->container.show(i.summary.storedName); })
      .def_property_readonly("media", [](const Image& i) { return i.summary.media; })
      .def_property_readonly("write_protected",
                             [](const Image& i) { return i.summary.writeProtected; })
      .def_property_readonly("file_system", [](const Image& i) { return i.summary.fileSystem; })
      .def_property_readonly("bytes_lacking", [](const Image& i) { return i.summary.bytesLacking; })
      .def_property_readonly("bids",
                             [](const Image& i) {
                               py::dict bids;
                               for (const auto& bid : i.summary.bids) {
                                 // Maps the name of each file system that bid to a tuple of its
                                 // score and its reason.
                                 bids[py::str(bid.first)] =
                                     py::make_tuple(bid.second.score, bid.second.reason);
                               }
                               return bids;
                             })
      .def_property_readonly("irregularities", &irregularitiesOf)
      .def("entries", &entriesOf, py::arg("path") = "", py::arg("recursive") = false)
      .def("__repr__", [](const Image& i) {
        // An image without a file system shows as, for example, <d88.Image 1 unread>.
        return "<d88.Image " + std::to_string(i.summary.number) + " " +
               i.summary.fileSystem.value_or("unread") + ">";
      });

  // The plain properties come from the stored entry. read(), text() and damage go to the container
  // again on each use and raise once it is closed.
  py::class_<Entry>(m, "Entry")
      .def_property_readonly("name", [](const Entry& e) { return py::bytes(e.entry.entry.name); })
      .def_property_readonly("name_text", [](const Entry& e) { return e.entry.nameText; })
      .def_property_readonly("path", [](const Entry& e) { return e.entry.path; })
      .def_property_readonly("image", [](const Entry& e) { return e.entry.image; })
      .def_property_readonly("kind", [](const Entry& e) { return kindName(e.entry.entry.kind); })
      .def_property_readonly("size", [](const Entry& e) { return e.entry.entry.size; })
      .def_property_readonly("length", [](const Entry& e) { return e.entry.entry.length; })
      .def_property_readonly("time", [](const Entry& e) { return entryTime(e.entry); })
      .def_property_readonly("attributes", [](const Entry& e) { return e.entry.entry.attributes; })
      .def_property_readonly("letters", [](const Entry& e) { return e.entry.entry.letters; })
      .def_property_readonly("text_form",
                             [](const Entry& e) -> py::object {
                               const d88fs::TextForm form = e.entry.entry.textForm;
                               if (form.kind == d88fs::TextForm::Kind::kAscii) return py::str("ascii");
                               if (form.kind == d88fs::TextForm::Kind::kTokenized) {
                                 return py::str("tokenized");
                               }
                               // Neither ASCII nor tokenized: None.
                               return py::none();
                             })
      .def_property_readonly("fields",
                             [](const Entry& e) {
                               py::dict fields;
                               for (const d88fs::Field& f : e.entry.entry.fields) {
                                 // Keys are unique in the dict, so a later field with the same key
                                 // would replace an earlier one.
                                 fields[py::str(f.key)] = std::visit(FieldObject(), f.value);
                               }
                               return fields;
                             })
      .def("read", [](const Entry& e) { return py::bytes(contentOf(e, false).first); })
      .def("text",
           [](const Entry& e) {
             const std::string text = contentOf(e, true).first;
             // With "replace", bytes that are not valid UTF-8 become U+FFFD instead of raising.
             return py::reinterpret_steal<py::str>(
                 PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
           })
      .def_property_readonly("damage", [](const Entry& e) { return contentOf(e, false).second; })
      .def("__repr__", [](const Entry& e) {
        return "<d88.Entry " + e.entry.path + " " + kindName(e.entry.entry.kind) + " " +
               std::to_string(e.entry.entry.size) + ">";
      });

  // With strict left on, a D88 container with an image that reaches past the end of the file
  // raises CutShort; with it off the container opens and Image.bytes_lacking tells how much is
  // absent.
  m.def("open", &openContainer, py::arg("source"), py::arg("strict") = true,
        py::arg("file_system") = py::none(),
        "Opens a container from a path or from bytes; a Container, also a context manager.");
  m.def("catalogue", &catalogue, py::arg("path"), py::arg("strict") = true,
        py::arg("container") = py::none(),
        "The objects that d88unpack -l -j -v prints for the container at `path`, as dicts; "
        "their \"container\" is `container` where given.");
  m.def("catalogue_json", &catalogueJson, py::arg("path"), py::arg("strict") = true,
        py::arg("container") = py::none(),
        "The same objects as the bytes d88unpack -l -j -v prints: JSON lines, UTF-8.");
}
