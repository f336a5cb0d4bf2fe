// Gestures on the screen itself, beside the buttons (touch play only, never
// a mouse): a tap turns ("5"), a drag sideways moves the stone one column
// ("4" or "6") for every well cell's width the finger travels, a quick
// stroke downwards drops it ("2"). The keys go through zantik_touch.send,
// so that they too are dropped during the name entry.
"use strict";

const zantik_gestures = {
  cell_of_screen: 10 / 320, // a well cell's width, of the screen's
  least_step_px: 16,        // a drag's step is never shorter
  tap_px: 10,               // a tap moves less than this...
  tap_ms: 300,              // ...and is shorter than this
  flick_px: 40,             // a drop goes down at least this far...
  flick_px_per_ms: 0.5,     // ...at least this fast, mostly downwards
  stroke: null,             // {id, x, y, start_x, start_y, at, moved}

  start(canvas) {
    canvas.addEventListener("pointerdown", (event) => this.down(event, canvas));
    canvas.addEventListener("pointermove", (event) => this.move(event));
    canvas.addEventListener("pointerup", (event) => this.up(event));
    canvas.addEventListener("pointercancel", () => {
      this.stroke = null;
    });
  },

  down(event, canvas) {
    if (event.pointerType === "mouse" || this.stroke !== null) return;
    event.preventDefault();
    const step = Math.max(this.least_step_px, canvas.clientWidth * this.cell_of_screen);
    this.stroke = { id: event.pointerId, x: event.clientX, start_x: event.clientX,
                    start_y: event.clientY, at: event.timeStamp, step, moved: false };
  },

  // One column for every step the finger went since the last one sent.
  move(event) {
    const stroke = this.stroke;
    if (stroke === null || event.pointerId !== stroke.id) return;
    while (Math.abs(event.clientX - stroke.x) >= stroke.step) {
      const right = event.clientX > stroke.x;
      stroke.x += right ? stroke.step : -stroke.step;
      stroke.moved = true;
      zantik_touch.send(right ? "6" : "4");
    }
  },

  up(event) {
    const stroke = this.stroke;
    if (stroke === null || event.pointerId !== stroke.id) return;
    this.move(event);
    this.stroke = null;
    const dx = event.clientX - stroke.start_x;
    const dy = event.clientY - stroke.start_y;
    const ms = Math.max(1, event.timeStamp - stroke.at);
    if (!stroke.moved && Math.hypot(dx, dy) < this.tap_px && ms < this.tap_ms) {
      zantik_touch.send("5");
    } else if (!stroke.moved && dy >= this.flick_px && dy > 2 * Math.abs(dx) &&
               dy / ms >= this.flick_px_per_ms) {
      zantik_touch.send("2");
    }
  },
};
