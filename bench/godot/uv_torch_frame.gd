# The frame of bench/UVLightBench.cpp's BM_FrameWithUVTorchOn/100, written the way a Godot 3 game
# would write it, for scripts/bench-vs-godot.sh. The same scene: a UV torch at (0, 1.2, 0) looking
# along +z with a 35 degree half-angle, 100 surfaces 5 cm across with a shader material each and a
# 5 cm x 5 cm x 5 mm box collider on a static body (no meshes: the server build draws nothing and
# its dummy renderer refuses them), spread over a sunflower disc 1.5 m across, 3 m ahead. The same
# work each frame: for every surface the cone test and, inside the cone, one ray from the lens
# that stops 0.1 m short of the surface (a collider nearer than that shadows it); its strength is
# the target level; the level eases towards the target and the surface's four shader parameters
# are written in the frames where the level moved (none once every level has settled).
# Timed: whole frames of the engine's main loop (its physics step at 72 Hz, one per frame under
# --fixed-fps 72, and its idle step with the torch's work), from one idle step to the one FRAMES
# later, after WARMUP frames in which the levels settle.
# Run: godot3-server --no-window --fixed-fps 72 -s uv_torch_frame.gd
extends SceneTree

const SURFACES = 100
const WARMUP = 200
const FRAMES = 5000
const FRAME_TIME = 1.0 / 72.0
const OWN_SURFACE_TOLERANCE = 0.1

var torch_origin = Vector3(0, 1.2, 0)
var torch_forward = Vector3(0, 0, 1)
var half_angle_deg = 35.0
var beam_range = 6.0
var center_focus = 1.5
var reveal_speed = 3.0
var hide_speed = 2.0

var points = []
var roots = []
var current = []
var target = []
var materials = []
var frames_run = 0
var start_usec = 0

func _initialize():
	Engine.iterations_per_second = 72
	for i in range(SURFACES):
		var radius = 0.75 * sqrt((i + 0.5) / SURFACES)
		var turn = 2.399963 * i
		var p = Vector3(radius * cos(turn), 1.2 + radius * sin(turn), 3.0)
		points.append(p)
		current.append(0.0)
		target.append(0.0)
		var body = StaticBody.new()
		var shape = CollisionShape.new()
		var box = BoxShape.new()
		box.extents = Vector3(0.025, 0.025, 0.0025)
		shape.shape = box
		body.add_child(shape)
		body.translation = p
		root.add_child(body)
		roots.append(body)
		var material = ShaderMaterial.new()
		material.shader = Shader.new()
		material.shader.code = "shader_type spatial; uniform float _Reveal; uniform float _VisibleOnlyUnderUv; uniform vec4 _EmissionColor : hint_color; uniform float _EmissionStrength; void fragment() { ALBEDO = _EmissionColor.rgb * _Reveal * _EmissionStrength; }"
		materials.append(material)

func beam_strength(space, point, owner):
	var v = point - torch_origin
	var depth = v.dot(torch_forward)
	if depth <= 0.0 or depth > beam_range:
		return 0.0
	var max_radius = depth * tan(deg2rad(half_angle_deg))
	if max_radius <= 0.0:
		return 0.0
	var radial = sqrt(max(0.0, v.length_squared() - depth * depth))
	if radial > max_radius:
		return 0.0
	var distance = v.length()
	if distance > OWN_SURFACE_TOLERANCE:
		var end = torch_origin + v * ((distance - OWN_SURFACE_TOLERANCE) / distance)
		var hit = space.intersect_ray(torch_origin, end, [], 0x7FFFFFFF, true, false)
		if not hit.empty() and hit.collider != owner:
			return 0.0
	var x = clamp(1.0 - clamp(radial / max_radius, 0.0, 1.0), 0.0, 1.0)
	var s = x * x * (3.0 - 2.0 * x)
	return pow(s, center_focus)

func torch_frame():
	var space = root.get_world().direct_space_state
	for i in range(SURFACES):
		target[i] = clamp(beam_strength(space, points[i], roots[i]), 0.0, 1.0)
	for i in range(SURFACES):
		var gap = target[i] - current[i]
		if abs(gap) < max(0.000001 * max(abs(current[i]), abs(target[i])), 1e-37):
			continue
		var rate = reveal_speed if gap > 0.0 else hide_speed
		var step = rate * FRAME_TIME
		if abs(gap) <= step:
			current[i] = target[i]
		else:
			current[i] += step * sign(gap)
		var m = materials[i]
		m.set_shader_param("_Reveal", current[i])
		m.set_shader_param("_VisibleOnlyUnderUv", 1.0)
		m.set_shader_param("_EmissionColor", Color(0.55, 0.0, 1.0, 1.0))
		m.set_shader_param("_EmissionStrength", 5.0)

func _idle(_delta):
	torch_frame()
	frames_run += 1
	if frames_run == WARMUP:
		start_usec = OS.get_ticks_usec()
	elif frames_run == WARMUP + FRAMES:
		print("godot_ns_per_frame=%d" % int((OS.get_ticks_usec() - start_usec) * 1000.0 / FRAMES))
		quit()
		return true
	return false
