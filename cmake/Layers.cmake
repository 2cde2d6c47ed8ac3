# The order of the libraries, ground first, by their folder under src/. A library includes and
# links only libraries that stand before it here; a new library takes its place in this list.
set(ZANDREL_LAYER_ORDER
  log
  platform/system platform/fs platform/audio platform/timer platform/image
  platform/window platform/graphics platform/input platform/text platform/media
  utility times debug
  sqlite setting io variable
  audio drawing input gamedata
  objects
  controls
  windows
  effects
  scenario
  scenes
  app)
