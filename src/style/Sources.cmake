# Look and feel, knob and fader classes and the editor's painting.
