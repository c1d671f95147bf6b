// The page on a touch screen: its own controls beside, below or over the picture, taps and
// swipes on the picture, a text field that opens the phone's keyboard for a name, hints for
// the keys a phone lacks, and a short vibration when a life is lost. The program says where
// things go (Module.vmPlacePage) and what the player is asked for (Module.vmPlayerView); the
// page hands touches back as the pointer, controller buttons, keys and typed characters.
(function () {
  "use strict";

  var Module = window.Module;
  var $ = function (id) { return document.getElementById(id); };

  // The player's tasks as the program numbers them.
  var MENUS = 0, NAME = 1, CAPTURE = 2, READY = 3, PLAYING = 4, DYING = 5, PAUSED = 6, OVER = 7;
  // Controller buttons: the four directions.
  var UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3;
  var VK_BACKSPACE = 8, VK_ENTER = 13, VK_ESCAPE = 27, VK_P = 80;
  var PLACES = ["none", "beside", "below", "over"];

  // A held direction presses again as a held key repeats.
  var REPEAT_AFTER_MS = 500, REPEAT_EVERY_MS = 50;

  var view = { task: MENUS, row: 0, audible: true, name: "" };
  var lastSteadyTask = MENUS;  // the task before a pause, so a pause in dying is no new death
  var plan = null;
  var touchOn = false;

  // ---- The page's pieces ----

  var stage = $("stage");
  var canvas = $("screen");

  function element(tag, id, className, text) {
    var e = document.createElement(tag);
    if (id) e.id = id;
    if (className) e.className = className;
    if (text) e.textContent = text;
    return e;
  }

  var pad = element("div", "touch-pad", "touch-control");
  var arrows = [[UP, "up", "\u25B2", "Rauf"], [LEFT, "left", "\u25C0", "Links"],
                [RIGHT, "right", "\u25B6", "Rechts"], [DOWN, "down", "\u25BC", "Runter"]];
  var arrowButtons = [];
  arrows.forEach(function (a) {
    var b = element("div", "touch-" + a[1], "touch-button touch-arrow", a[2]);
    b.setAttribute("role", "button");
    b.setAttribute("aria-label", a[3]);
    arrowButtons[a[0]] = b;
    pad.appendChild(b);
  });
  var actions = element("div", "touch-actions", "touch-control");
  var first = element("button", "touch-first", "touch-button");
  var second = element("button", "touch-second", "touch-button");
  first.type = second.type = "button";
  actions.appendChild(first);
  actions.appendChild(second);
  var hint = element("div", "touch-hint");
  hint.setAttribute("aria-live", "polite");
  var field = element("input", "touch-name");
  field.type = "text";
  field.setAttribute("autocomplete", "off");
  field.setAttribute("autocapitalize", "words");
  field.setAttribute("autocorrect", "off");
  field.setAttribute("spellcheck", "false");
  field.setAttribute("enterkeyhint", "done");
  field.setAttribute("aria-label", "Name");
  field.maxLength = 20;
  [pad, actions, hint, field].forEach(function (e) { stage.appendChild(e); });

  // ---- Calls into the program (only once it runs) ----

  function call(name) {
    var f = Module["_" + name];
    if (typeof f !== "function") return;
    f.apply(null, Array.prototype.slice.call(arguments, 1));
  }
  function pressKey(vk) { call("vm_web_page_key", vk, 1); call("vm_web_page_key", vk, 0); }

  // ---- Touch screen or not ----

  function enableTouch() {
    if (touchOn) return;
    touchOn = true;
    Module.vmTouchScreen = true;
    document.body.classList.add("touch");
    call("vm_web_place_page");
    showTask();
  }
  // The controls step aside for a key or a controller and come back with the next touch.
  function useOtherInput() { document.body.classList.add("touch-idle"); }
  function useTouch() { enableTouch(); document.body.classList.remove("touch-idle"); }

  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) {
    Module.vmTouchScreen = true;
    touchOn = true;
    document.body.classList.add("touch");
  }
  window.addEventListener("touchstart", useTouch, { capture: true, passive: true });
  window.addEventListener("keydown", function (event) {
    // The phone keyboard's keys (no key name, code 229) and the field's own keys are typing.
    if (event.target === field || event.key === "Unidentified" || event.keyCode === 229) return;
    useOtherInput();
  }, true);
  Module.vmOtherInput = useOtherInput;

  // ---- Layout ----

  function put(e, box) {
    e.style.left = box[0] + "px";
    e.style.top = box[1] + "px";
    e.style.width = box[2] + "px";
    e.style.height = box[3] + "px";
  }

  Module.vmPlacePage = function (v) {
    plan = { picture: v.slice(0, 4), fullscreen: v.slice(4, 8), pad: v.slice(8, 12),
             actions: v.slice(12, 16), hint: v.slice(16, 20), place: PLACES[v[20]] || "none",
             turn: v[21] === 1 };
    var button = $("fullscreen");
    if (button) {
      button.style.right = "auto";
      button.style.bottom = "auto";
      put(button, plan.fullscreen);
    }
    put(pad, plan.pad);
    put(actions, plan.actions);
    put(hint, plan.hint);
    document.body.setAttribute("data-place", plan.place);
    placeField();
    showTask();
  };

  // The field lies over the entry row of the highscores panel (360 x 176, in the middle of the
  // picture), so the name the program draws shows through it.
  function placeField() {
    if (!plan) return;
    var p = plan.picture, scale = p[2] / 640;
    var x = 140 + 10, y = 152 + 52 + 18 * view.row;
    if (view.task !== NAME) { x = 140 + 10; y = 152 + 52; }
    put(field, [p[0] + x * scale, p[1] + y * scale, 190 * scale, 16 * scale]);
  }

  // ---- What the player is asked for ----

  var HINTS = {};
  HINTS[MENUS] = "Antippen w\u00e4hlt aus. \u201eZur\u00fcck\u201c geht zur\u00fcck.";
  HINTS[NAME] = "Namen eintippen, dann \u201eFertig\u201c.";
  HINTS[CAPTURE] = "Eine Taste der Tastatur dr\u00fccken. \u201eAbbrechen\u201c l\u00e4sst die alte.";
  HINTS[READY] = "Wischen oder einen Pfeil antippen: los geht\u2019s!";
  HINTS[PLAYING] = HINTS[DYING] = "Wischen oder die Pfeile: h\u00fcpfen.";
  HINTS[PAUSED] = "Pause. Bild antippen oder \u201eWeiter\u201c.";
  HINTS[OVER] = "Bild antippen: weiter.";
  var TURN = "Quer halten: gr\u00f6\u00dferes Bild.";

  // The two action buttons of each task: [label, key] or null.
  function actionsOf(task) {
    switch (task) {
      case MENUS: return [null, ["Zur\u00fcck", VK_ESCAPE]];
      case NAME: return [null, ["Fertig", VK_ENTER]];
      case CAPTURE: return [null, ["Abbrechen", VK_ESCAPE]];
      case OVER: return [null, ["Weiter", VK_ENTER]];
      case PAUSED: return [["Weiter", VK_P], ["Zur\u00fcck", VK_ESCAPE]];
      default: return [["Pause", VK_P], ["Zur\u00fcck", VK_ESCAPE]];
    }
  }

  function inGame(task) { return task >= READY; }

  function label(button, what) {
    button.hidden = !what;
    button.textContent = what ? what[0] : "";
    button.vmKey = what ? what[1] : 0;
  }

  function showTask() {
    var pair = actionsOf(view.task);
    label(first, pair[0]);
    label(second, pair[1]);
    document.body.classList.toggle("in-game", inGame(view.task));
    document.body.setAttribute("data-task", String(view.task));
    hint.textContent = HINTS[view.task] + (plan && plan.turn ? "\n" + TURN : "");
    var typing = touchOn && (view.task === NAME || view.task === CAPTURE);
    field.hidden = !typing;
    if (typing) {
      placeField();
      if (document.activeElement !== field) field.focus({ preventScroll: true });
    } else if (document.activeElement === field) {
      field.blur();
    }
  }

  Module.vmPlayerView = function (task, row, audible, name) {
    var before = view.task;
    view = { task: task, row: row, audible: audible, name: name };
    if (task === DYING && lastSteadyTask !== DYING) lostLife();
    if (task !== PAUSED) lastSteadyTask = task;
    if (task !== before) {
      if (task === NAME || task === CAPTURE) { field.value = task === NAME ? name : ""; typed = field.value; }
      releaseAll();
    }
    // The program's name is the true one: refused characters leave the field again.
    if (task === NAME && !composing && field.value !== name) { field.value = name; typed = name; }
    showTask();
  };

  // A short buzz for a lost life, where the device can and the "Sound" volume is not 0.
  function lostLife() {
    Module.vmLivesLost = (Module.vmLivesLost || 0) + 1;
    if (!view.audible || !navigator.vibrate) return;
    try { navigator.vibrate(120); } catch (e) {}
    Module.vmVibrations = (Module.vmVibrations || 0) + 1;
  }

  // ---- The text field: what the phone's keyboard types ----

  var typed = "";        // what the program has been sent so far
  var composing = false;  // the keyboard is still composing a word

  field.addEventListener("compositionstart", function () { composing = true; });
  field.addEventListener("compositionend", function () { composing = false; });
  field.addEventListener("input", function () {
    var now = Array.from(field.value), before = Array.from(typed);
    if (view.task === CAPTURE) {
      // A key to bind: the character's key, once; the field stays empty.
      if (now.length) call("vm_web_text_typed", now[now.length - 1].codePointAt(0), 1);
      field.value = typed = "";
      return;
    }
    if (view.task !== NAME) { field.value = typed = ""; return; }
    var same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) ++same;
    for (var i = same; i < before.length; ++i) pressKey(VK_BACKSPACE);
    for (var j = same; j < now.length; ++j) call("vm_web_text_typed", now[j].codePointAt(0), 0);
    typed = field.value;
  });
  // Enter ("Fertig" on a phone keyboard that sends no key of its own) ends the entry.
  field.addEventListener("keydown", function (event) {
    if (event.key === "Enter" && event.keyCode === 229) { event.preventDefault(); pressKey(VK_ENTER); }
  });
  // A tap on the entry row brings the keyboard back after it was put away.
  field.addEventListener("touchstart", function () { field.focus({ preventScroll: true }); }, { passive: true });

  // ---- Taps and swipes on the picture ----

  var finger = null;  // the one finger the picture follows: id, start, mode, swiped direction

  function local(t) {
    var r = canvas.getBoundingClientRect();
    return { x: t.clientX - r.left, y: t.clientY - r.top, width: r.width };
  }
  function ours(list) {
    for (var i = 0; finger && i < list.length; ++i) if (list[i].identifier === finger.id) return list[i];
    return null;
  }

  canvas.addEventListener("touchstart", function (event) {
    event.preventDefault();
    if (finger) return;
    var t = event.changedTouches[0], p = local(t);
    finger = { id: t.identifier, x: p.x, y: p.y, game: inGame(view.task), swiped: -1 };
    if (!finger.game) call("vm_web_touch_point", 0, p.x, p.y);
  }, { passive: false });

  canvas.addEventListener("touchmove", function (event) {
    event.preventDefault();
    var t = ours(event.changedTouches);
    if (!t) return;
    var p = local(t);
    if (!finger.game) { call("vm_web_touch_point", 0, p.x, p.y); return; }
    if (finger.swiped >= 0) return;
    var dx = p.x - finger.x, dy = p.y - finger.y;
    // A swipe is a twentieth of the picture's width, at least 20 CSS pixels.
    if (Math.max(Math.abs(dx), Math.abs(dy)) < Math.max(20, p.width / 20)) return;
    finger.swiped = Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? RIGHT : LEFT) : (dy > 0 ? DOWN : UP);
    call("vm_web_touch_button", finger.swiped, 1);
    Module.vmSwipes = (Module.vmSwipes || 0) + 1;
  }, { passive: false });

  function fingerGone(event, lifted) {
    event.preventDefault();
    var t = ours(event.changedTouches);
    if (!t) return;
    var p = local(t), was = finger;
    finger = null;
    if (!was.game) {
      if (lifted) call("vm_web_touch_point", 1, p.x, p.y);
    } else if (was.swiped >= 0) {
      call("vm_web_touch_button", was.swiped, 0);
    } else if (lifted && view.task === PAUSED) {
      pressKey(VK_P);
    } else if (lifted && view.task === OVER) {
      pressKey(VK_ENTER);
    }
  }
  canvas.addEventListener("touchend", function (event) { fingerGone(event, true); }, { passive: false });
  canvas.addEventListener("touchcancel", function (event) { fingerGone(event, false); }, { passive: false });

  // ---- The direction buttons: held as keys are held, a thumb may slide from one to the next ----

  var held = [false, false, false, false];
  var repeats = [null, null, null, null];

  function hold(direction, down) {
    if (held[direction] === down) return;
    held[direction] = down;
    arrowButtons[direction].classList.toggle("held", down);
    clearTimeout(repeats[direction]);
    clearInterval(repeats[direction]);
    repeats[direction] = null;
    call("vm_web_touch_button", direction, down ? 1 : 0);
    if (down) {
      repeats[direction] = setTimeout(function () {
        repeats[direction] = setInterval(function () { call("vm_web_touch_button", direction, 2); },
                                         REPEAT_EVERY_MS);
      }, REPEAT_AFTER_MS);
    }
  }
  function releaseAll() { for (var d = 0; d < 4; ++d) hold(d, false); }

  // The direction under a point of the pad's 3 x 3 grid, or -1 (a corner, the middle, outside).
  function directionAt(x, y) {
    var r = pad.getBoundingClientRect();
    var col = Math.floor((x - r.left) / (r.width / 3)), row = Math.floor((y - r.top) / (r.height / 3));
    if (row === 0 && col === 1) return UP;
    if (row === 1 && col === 0) return LEFT;
    if (row === 1 && col === 2) return RIGHT;
    if (row === 2 && col === 1) return DOWN;
    return -1;
  }
  function followPad(event) {
    event.preventDefault();
    var now = [false, false, false, false];
    for (var i = 0; i < event.targetTouches.length; ++i) {
      var d = directionAt(event.targetTouches[i].clientX, event.targetTouches[i].clientY);
      if (d >= 0) now[d] = true;
    }
    // Let go first, so a thumb sliding across never holds two directions.
    for (var a = 0; a < 4; ++a) if (!now[a]) hold(a, false);
    for (var b = 0; b < 4; ++b) if (now[b]) hold(b, true);
  }
  ["touchstart", "touchmove", "touchend", "touchcancel"].forEach(function (kind) {
    pad.addEventListener(kind, followPad, { passive: false });
  });

  // ---- Pause, back, done: keys, pressed while the finger is on them ----

  [first, second].forEach(function (button) {
    button.addEventListener("touchstart", function (event) {
      event.preventDefault();
      button.vmDown = button.vmKey;
      button.classList.add("held");
      if (button.vmDown) call("vm_web_page_key", button.vmDown, 1);
    }, { passive: false });
    var up = function (event) {
      event.preventDefault();
      button.classList.remove("held");
      if (button.vmDown) call("vm_web_page_key", button.vmDown, 0);
      button.vmDown = 0;
    };
    button.addEventListener("touchend", up, { passive: false });
    button.addEventListener("touchcancel", up, { passive: false });
    // A mouse on a touch screen's page clicks them.
    button.addEventListener("click", function () {
      if (button.vmKey) pressKey(button.vmKey);
      button.blur();
    });
  });

  // ---- The picture's view: its canvas as many pixels as the box has device pixels ----

  Module.vmWatchView = function (view) {
    if (!window.ResizeObserver) return;
    try {
      new ResizeObserver(function (entries) {
        var entry = entries[entries.length - 1];
        var size = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        if (!size || view.hidden) return;
        // Only a rounding is taken: a browser that emulates its pixel ratio may report the
        // box in CSS pixels here.
        var ratio = window.devicePixelRatio || 1, box = entry.contentRect;
        if (Math.abs(size.inlineSize - box.width * ratio) > 2 || Math.abs(size.blockSize - box.height * ratio) > 2) return;
        if (size.inlineSize !== view.width || size.blockSize !== view.height) {
          call("vm_web_view_device_size", size.inlineSize, size.blockSize);
        }
      }).observe(view, { box: "device-pixel-content-box" });
    } catch (e) {}
  };

  // ---- Full screen on a phone also turns the picture sideways, where the browser lets it ----

  document.addEventListener("fullscreenchange", function () {
    var o = screen.orientation;
    if (!touchOn || !o) return;
    try {
      if (document.fullscreenElement && o.lock) o.lock("landscape").catch(function () {});
      else if (!document.fullscreenElement && o.unlock) o.unlock();
    } catch (e) {}
  });

  showTask();
})();
