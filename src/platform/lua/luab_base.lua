-- The bridge's base script: the frame events the looper raises, the waits a
-- routine yields on, and the value classes vectors and colours arrive in.
-- It ships with the Lua sources and is read through the source loader.
local native = ...

local coroutine, debug, error, ipairs, rawget, select, setmetatable, tostring, type, xpcall =
  coroutine, debug, error, ipairs, rawget, select, setmetatable, tostring, type, xpcall

local function handler(err)
  return debug.traceback(tostring(err), 2)
end

-- Events ---------------------------------------------------------------------

local Event = {}
Event.__index = Event

function Event.New(name)
  return setmetatable({ name = name, list = {}, firing = 0, dirty = false }, Event)
end

local function find(list, fn, obj)
  for i = 1, #list do
    local h = list[i]
    if not h.removed and h.fn == fn and h.obj == obj then return i end
  end
  return nil
end

local function compact(self)
  local kept = {}
  for i = 1, #self.list do
    local h = self.list[i]
    if not h.removed then kept[#kept + 1] = h end
  end
  self.list = kept
  self.dirty = false
end

-- Adds fn (called as fn(obj, ...) when obj is given); the same pair once.
function Event:Add(fn, obj)
  if type(fn) ~= "function" then error("Event:Add expects a function, got " .. type(fn), 2) end
  if find(self.list, fn, obj) then return end
  self.list[#self.list + 1] = { fn = fn, obj = obj }
end

function Event:Remove(fn, obj)
  local i = find(self.list, fn, obj)
  if not i then return false end
  self.list[i].removed = true
  self.dirty = true
  if self.firing == 0 then compact(self) end
  return true
end

function Event:Clear()
  for i = 1, #self.list do self.list[i].removed = true end
  self.dirty = true
  if self.firing == 0 then compact(self) end
end

function Event:Count()
  local n = 0
  for i = 1, #self.list do
    if not self.list[i].removed then n = n + 1 end
  end
  return n
end

-- Calls every handler; one that fails is reported and the others still run.
-- Handlers added while firing are called from the next fire on.
function Event:Fire(...)
  local list = self.list
  self.firing = self.firing + 1
  for i = 1, #list do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.fn, handler, h.obj, ...)
      else
        ok, err = xpcall(h.fn, handler, ...)
      end
      if not ok then native.ReportError(err) end
    end
  end
  self.firing = self.firing - 1
  if self.dirty and self.firing == 0 then compact(self) end
end


UpdateEvent = Event.New("Update")
LateUpdateEvent = Event.New("LateUpdate")
FixedUpdateEvent = Event.New("FixedUpdate")

-- Routines -------------------------------------------------------------------

local WAIT = setmetatable({}, { __tostring = function() return "wait request" end })

local function request(kind, arg)
  local co = coroutine.running()
  if co == nil then error("attempt to wait outside a routine", 3) end
  return coroutine.yield(WAIT, kind, arg)
end

Routine = {}

-- Starts fn(...) as a routine of the host component the waits are bound to;
-- its first step runs now.
function Routine.Start(fn, ...)
  if type(fn) ~= "function" then error("Routine.Start expects a function, got " .. type(fn), 2) end
  if native.RoutineResume == nil then error("the script waits are not bound to a host component", 2) end
  local co = coroutine.create(fn)
  native.RoutineResume(co, ...)
  return co
end

function Routine.Stop(co)
  if native.RoutineStop ~= nil and type(co) == "thread" then native.RoutineStop(co) end
end

function Routine.WaitSeconds(seconds)
  if type(seconds) ~= "number" then error("Routine.WaitSeconds expects a number, got " .. type(seconds), 2) end
  return request("seconds", seconds)
end

function Routine.WaitFixedStep()
  return request("fixed")
end

function Routine.WaitEndOfFrame()
  return request("endofframe")
end

-- Waits until a host waiter (a native object) stops waiting.
function Routine.WaitFor(waiter)
  if waiter == nil then error("Routine.WaitFor expects a waiter, got nil", 2) end
  return request("waiter", waiter)
end

-- Value classes --------------------------------------------------------------

local function valueclass(kind, fields, defaults)
  local cls = rawget(_G, kind)
  if type(cls) ~= "table" then cls = {} end
  cls.__index = cls
  cls.__eq = function(a, b)
    for i = 1, #fields do
      if a[fields[i]] ~= b[fields[i]] then return false end
    end
    return true
  end
  cls.__tostring = function(v)
    local parts = {}
    for i = 1, #fields do parts[i] = tostring(v[fields[i]]) end
    return kind .. "(" .. table.concat(parts, ", ") .. ")"
  end
  cls.New = function(...)
    local v = {}
    for i = 1, #fields do
      local x = select(i, ...)
      if x == nil then x = defaults[i] end
      v[fields[i]] = x
    end
    return setmetatable(v, cls)
  end
  setmetatable(cls, { __call = function(_, ...) return cls.New(...) end })
  native.SetValueMetatable(kind, cls)
  _G[kind] = cls
  return cls
end

valueclass("Vector2", { "x", "y" }, { 0, 0 })
valueclass("Vector3", { "x", "y", "z" }, { 0, 0, 0 })
valueclass("Vector4", { "x", "y", "z", "w" }, { 0, 0, 0, 0 })
valueclass("Quaternion", { "x", "y", "z", "w" }, { 0, 0, 0, 1 })
valueclass("Color", { "r", "g", "b", "a" }, { 0, 0, 0, 1 })

-- What the native side calls -------------------------------------------------

return {
  wait_marker = WAIT,
  update = function(dt, unscaled) UpdateEvent:Fire(dt, unscaled) end,
  late_update = function(dt, unscaled) LateUpdateEvent:Fire(dt, unscaled) end,
  fixed_update = function(dt) FixedUpdateEvent:Fire(dt) end,
}
